#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/result.h"
#include "TolvCore/Offline/offline_feature.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvCore/Service/asr_protocol.h"

namespace tolv::core {

// The seams between the interface's AI features and whatever serves them, on
// the device or in the cloud. Every completion and callback runs exactly once
// per request (the event callback once per event), on whatever thread the
// provider finishes on; callers that touch the interface move to the main
// thread themselves.

using AiTextCompletion = std::function<void(Result<std::string, AiError>)>;

// Text recognition of a JPEG image for an input language.
class OcrProvider {
 public:
  virtual ~OcrProvider() = default;
  virtual void ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) = 0;
};

// Text recognition of one page of a document, named by a key of its file.
class FileKeyedOcrProvider : public OcrProvider {
 public:
  using OcrProvider::ocr;
  virtual void ocr(std::string_view imageJPEG, std::string_view imeLang, std::string_view fileKey,
                   AiTextCompletion completion) = 0;
};

// One running dictation.
class AsrStream {
 public:
  virtual ~AsrStream() = default;
  // A chunk of captured PCM audio.
  virtual void send(std::span<const std::byte> pcm) = 0;
  // The audio is complete.
  virtual void finish() = 0;
  virtual void cancel() = 0;
};

// Everything the interface asks of AI: recognition, translation, dictation.
class AiProvider : public OcrProvider {
 public:
  using AsrEventHandler = std::function<void(AsrStreamEvent)>;

  // `from` may be "auto".
  virtual void translate(std::string_view text, std::string_view from, std::string_view to,
                         AiTextCompletion completion) = 0;
  virtual std::shared_ptr<AsrStream> startAsr(std::string_view imeLanguage, AsrEventHandler onEvent) = 0;
};

// The on-device OCR engine.
class LocalInferenceBackend {
 public:
  virtual ~LocalInferenceBackend() = default;
  // Recognises with the model `sdkLang` whose files are in `resDir`; the
  // engine's result JSON.
  virtual void ocr(std::string_view image, std::string_view sdkLang, const std::filesystem::path& resDir,
                   AiTextCompletion completion) = 0;
};

// Makes on-device models ready before use.
class LocalModelProvisioner {
 public:
  virtual ~LocalModelProvisioner() = default;
  // Completes with true when every model is ready.
  virtual void ensureProvisioned(OfflineFeature feature, std::vector<std::string> models,
                                 std::function<void(bool)> completion) = 0;
};

}  // namespace tolv::core
