/*
 * Stands in for the recognisers, the cloud, the inference backend and the model provisioner in
 * tests of the code that chooses between them. A test presets the public answer fields, runs the
 * code under test and then compares the recorded calls. Completions run inside the call, so tests
 * need no waiting and can capture locals by reference. Recorded calls pile up until the test
 * clears them.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TolvCore/Ai/ai_provider.h"

namespace tolv::core::testing {

// Providers that record what they are asked and answer at once.

struct OcrCall {
  std::string image;
  std::string lang;
  // Unset when the form without a file key was called, which differs from a key that is present
  // but empty.
  std::optional<std::string> fileKey;
  // Lets a test compare a whole vector of calls in one expectation.
  bool operator==(const OcrCall&) const = default;
};

class FakeOcr : public OcrProvider {
 public:
  void ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) override;

  Result<std::string, AiError> answer = std::string("local text");
  std::vector<OcrCall> calls;
};

// Overrides both forms of ocr; declaring just one would hide the other for callers that use this
// type.
class FakeKeyedOcr : public FileKeyedOcrProvider {
 public:
  void ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) override;
  void ocr(std::string_view imageJPEG, std::string_view imeLang, std::string_view fileKey,
           AiTextCompletion completion) override;

  Result<std::string, AiError> answer = std::string("page text");
  std::vector<OcrCall> calls;
};

// Accepts audio and ignores it; a test only needs the stream to exist.
class FakeAsrStream : public AsrStream {
 public:
  void send(std::span<const std::byte>) override {}
  void finish() override {}
  void cancel() override {}
};

class FakeCloud : public AiProvider {
 public:
  struct Translation {
    std::string text;
    std::string from;
    std::string to;
    bool operator==(const Translation&) const = default;
  };

  void translate(std::string_view text, std::string_view from, std::string_view to,
                 AiTextCompletion completion) override;
  void ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) override;
  std::shared_ptr<AsrStream> startAsr(std::string_view imeLanguage, AsrEventHandler onEvent) override;

  // Shared by translate and ocr, so a test that uses both gets the same reply from each.
  Result<std::string, AiError> answer = std::string("cloud text");
  std::vector<Translation> translations;
  std::vector<OcrCall> calls;
  std::vector<std::string> dictations;
  // Runs when a dictation starts, before the stream exists.
  std::function<void()> onStartAsr;
};

class FakeInferenceBackend : public LocalInferenceBackend {
 public:
  struct Call {
    std::string image;
    std::string sdkLang;
    std::filesystem::path resDir;
  };

  void ocr(std::string_view image, std::string_view sdkLang, const std::filesystem::path& resDir,
           AiTextCompletion completion) override;

  // An empty JSON object without text blocks; a test that expects text has to set its own block
  // list.
  Result<std::string, AiError> answer = std::string("{}");
  std::vector<Call> calls;
};

class FakeProvisioner : public LocalModelProvisioner {
 public:
  void ensureProvisioned(OfflineFeature feature, std::vector<std::string> models,
                         std::function<void(bool)> completion) override;

  bool ready = true;
  // One entry per request, each holding the models named in that request.
  std::vector<std::vector<std::string>> asked;
};

}  // namespace tolv::core::testing
