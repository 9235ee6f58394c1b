/*
 * Recognises text in images on the device, one image at a time. A call to ocr copies its arguments
 * and returns; the queued task then runs recognise, gives its value to the completion and clears
 * OpenSSL's state for that thread. The library is reached only from this queue, so sessions cannot
 * overlap and library_ needs no lock. A library failure goes through localError, which keeps the
 * numeric code in the log and gives the caller a keyed error.
 */
#include "TolvType/Offline/local_sdk_runtime.h"

#include <utility>
#include <variant>

#include "Platform/Scheduling/serial_queue.h"
#include "TolvCore/Foundation/crypto_thread_state.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Ocr/local_ocr_result.h"
#include "TolvType/Offline/tolv_local_bridge.h"

namespace tolv::app {
namespace {

class BridgeLibrary final : public LocalSdkRuntime::Library {
 public:
  int begin(const std::string& params, void** session) override {
    return TolvLocalBridge::ocrBegin(params, session);
  }
  int put(void* session, std::string_view image, std::vector<std::string>* fragments) override {
    return TolvLocalBridge::ocrPut(session, image, fragments);
  }
  int end(void* session) override { return TolvLocalBridge::ocrEnd(session); }
};

std::string stage(std::string_view step, std::string_view sdkLang) {
  return std::string(step) + " " + std::string(sdkLang);
}

}  // namespace

std::shared_ptr<LocalSdkRuntime> LocalSdkRuntime::shared() {
  static const auto runtime = std::make_shared<LocalSdkRuntime>(std::make_unique<BridgeLibrary>());
  return runtime;
}

LocalSdkRuntime::LocalSdkRuntime(std::unique_ptr<Library> library)
    : library_(std::move(library)),
      queue_(std::make_unique<platform::SerialQueue>(std::string(kQueueLabel))) {}

// Queued tasks hold a bare `this`, so the queue has to finish before any other member goes.
LocalSdkRuntime::~LocalSdkRuntime() { queue_.reset(); }

// For the model "xx" in "/m" this gives
// "language=xx,res_dir=/m,res_file_prefix=ocr_xx_,mode=multi_row".
std::string LocalSdkRuntime::sessionParams(std::string_view sdkLang, const std::filesystem::path& resDir) {
  const std::string model(sdkLang);
  return "language=" + model + ",res_dir=" + resDir.string() + ",res_file_prefix=ocr_" + model +
         "_,mode=multi_row";
}

void LocalSdkRuntime::ocr(std::string_view image, std::string_view sdkLang,
                          const std::filesystem::path& resDir, core::AiTextCompletion completion) {
  // The task runs after this call has returned, so it owns copies: the caller's views may no
  // longer be valid by then.
  queue_->async([this, image = std::string(image), sdkLang = std::string(sdkLang), resDir,
                 completion = std::move(completion)] {
    // The completion runs inside the task, so a slow one holds up the next image.
    completion(recognise(image, sdkLang, resDir));
    // The library checks a model pack's digests with OpenSSL on this thread,
    // which the shared runtime ends only at the process's exit, after
    // OpenSSL's own clean-up there.
    core::endCryptoThreadState();
  });
}

core::Result<std::string, core::AiError> LocalSdkRuntime::recognise(const std::string& image,
                                                                    const std::string& sdkLang,
                                                                    const std::filesystem::path& resDir) {
  void* session = nullptr;
  const int begun = library_->begin(sessionParams(sdkLang, resDir), &session);
  // A begin that answers 0 without a session is reported with its 0.
  if (begun != 0 || session == nullptr) return localError(begun, stage("ocr-begin", sdkLang));

  std::vector<std::string> fragments;
  // The session is ended whatever the put answers, before either return below, so a failed image
  // leaves none open.
  const int put = library_->put(session, image, &fragments);
  (void)library_->end(session);
  // Lines delivered before a failure are dropped with it.
  if (put != 0) return localError(put, stage("ocr-put", sdkLang));

  auto json = core::LocalOcrResult::json(fragments);
  if (auto* text = std::get_if<std::string>(&json)) return std::move(*text);
  return core::AiError::parse();
}

// Code 12007 at stage "ocr-begin xx" is logged with both values and the text 未找到资源文件; the returned
// error carries neither, so the log is where causes can be told apart.
core::AiError LocalSdkRuntime::localError(int code, std::string_view stage) {
  core::Log::info(core::Log::Category::panel, "[离线SDK] " + std::string(stage) +
                                                  " 失败:" + std::to_string(code) + " " +
                                                  TolvLocalBridge::describeNuveskCode(code));
  return core::AiError::keyed("offlineAi.err.local");
}

}  // namespace tolv::app
