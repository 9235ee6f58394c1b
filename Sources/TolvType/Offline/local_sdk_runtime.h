#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::platform {
class SerialQueue;
}  // namespace tolv::platform

namespace tolv::app {

// Text recognition on the device through the OCR library: one library
// session per image, begun, fed and ended inside one task of the runtime's
// own serial queue, so at most one session of the application is open and
// images are served in the order they came. Keeps nothing between images.
class LocalSdkRuntime final : public core::LocalInferenceBackend {
 public:
  // What the runtime needs of the OCR library (the production one goes
  // through TolvLocalBridge); called on the runtime's queue only.
  class Library {
   public:
    virtual ~Library() = default;
    // As TolvLocalBridge::ocrBegin.
    virtual int begin(const std::string& params, void** session) = 0;
    // As TolvLocalBridge::ocrPut.
    virtual int put(void* session, std::string_view image, std::vector<std::string>* fragments) = 0;
    virtual int end(void* session) = 0;
  };

  static constexpr std::string_view kQueueLabel = "cn.sarvelun.inputmethod.TolvType.local-sdk";

  // The process's runtime over the OCR library, made on first use.
  static std::shared_ptr<LocalSdkRuntime> shared();

  explicit LocalSdkRuntime(std::unique_ptr<Library> library);
  // Serves the images already submitted, then stops its queue.
  ~LocalSdkRuntime() override;
  LocalSdkRuntime(const LocalSdkRuntime&) = delete;
  LocalSdkRuntime& operator=(const LocalSdkRuntime&) = delete;

  // The session text of a model: "language=<model>,res_dir=<folder>,
  // res_file_prefix=ocr_<model>_,mode=multi_row", the folder's path as it is.
  static std::string sessionParams(std::string_view sdkLang, const std::filesystem::path& resDir);

  // Returns at once; the completion runs once, on the runtime's queue, with
  // the block list of the recognised lines (core::LocalOcrResult::json), or
  // with "offlineAi.err.local" when the library fails to begin or to
  // recognise, or "ai.err.parse" when its lines cannot be read.
  void ocr(std::string_view image, std::string_view sdkLang, const std::filesystem::path& resDir,
           core::AiTextCompletion completion) override;

  // Logs the failed `stage` ("ocr-begin <model>", "ocr-put <model>") with the
  // code and its text, and returns the "offlineAi.err.local" error.
  static core::AiError localError(int code, std::string_view stage);

 private:
  core::Result<std::string, core::AiError> recognise(const std::string& image, const std::string& sdkLang,
                                                     const std::filesystem::path& resDir);

  std::unique_ptr<Library> library_;
  // Declared last, so that it finishes its tasks while the library exists.
  std::unique_ptr<platform::SerialQueue> queue_;
};

}  // namespace tolv::app
