#include "sdk/ocr_engine.h"

#include <atomic>

namespace nuvesk::ocr {
namespace {

class KemOcrEngine final : public OcrEngine {
 public:
  int InitByDir(const char* language, const char* res_dir, const char* prefix, int device_index, int warm_up,
                int max_side_len, void** handle) override {
    return kem_ocr_init_by_dir(language, res_dir, prefix, device_index, warm_up, max_side_len, handle);
  }
  int Read(void* handle, int input_mode, const void* data, int size, kem_ocr_line_callback callback,
           void* user_data) override {
    return kem_ocr_read(handle, input_mode, data, size, 0, 0, callback, user_data);
  }
  int Uninit(void** handle) override { return kem_ocr_uninit(handle); }
  int WorkingThread() override { return kem_ocr_working_thread(); }
};

KemOcrEngine& OnDeviceEngine() {
  static KemOcrEngine engine;
  return engine;
}

std::atomic<OcrEngine*>& Installed() {
  static std::atomic<OcrEngine*> installed{&OnDeviceEngine()};
  return installed;
}

}  // namespace

OcrEngine& CurrentOcrEngine() { return *Installed().load(); }

ScopedOcrEngine::ScopedOcrEngine(OcrEngine& engine) : previous_(Installed().exchange(&engine)) {}

ScopedOcrEngine::~ScopedOcrEngine() { Installed().store(previous_); }

}  // namespace nuvesk::ocr
