#pragma once

// The engine entry points as the session layer reaches them. Sessions use
// the on-device engine (the kem_ocr_* functions); tests install an engine of
// their own to drive sessions without models.

#include "engine/nuvesk_kem_ocr.h"

namespace nuvesk::ocr {

// Same arguments and engine codes as the kem_ocr_* function of each name.
class OcrEngine {
 public:
  virtual ~OcrEngine() = default;
  virtual int InitByDir(const char* language, const char* res_dir, const char* prefix, int device_index,
                        int warm_up, int max_side_len, void** handle) = 0;
  virtual int Read(void* handle, int input_mode, const void* data, int size, kem_ocr_line_callback callback,
                   void* user_data) = 0;
  virtual int Uninit(void** handle) = 0;
  virtual int WorkingThread() = 0;
};

// The engine that sessions begun now open; a session keeps using the engine
// it opened.
OcrEngine& CurrentOcrEngine();

// Installs `engine` for the sessions begun while the object lives, then
// restores the previous one. Those sessions must end before it goes.
class ScopedOcrEngine {
 public:
  explicit ScopedOcrEngine(OcrEngine& engine);
  ~ScopedOcrEngine();
  ScopedOcrEngine(const ScopedOcrEngine&) = delete;
  ScopedOcrEngine& operator=(const ScopedOcrEngine&) = delete;

 private:
  OcrEngine* previous_;
};

}  // namespace nuvesk::ocr
