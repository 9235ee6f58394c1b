#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Panels/result_destination.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/tests/Voice/synthetic_audio.h"

namespace tolv::app::testing {

// One call of a fake service, with the completion the test answers.
struct ServiceCall {
  std::string text;  // the text, or the JPEG
  std::string from;  // the source, or the OCR language
  std::string to;    // the target, or a document's file key
  TranslateModel::SourcedCompletion completion;
};

// A dictation that records what it was told.
class RecordingAsrStream final : public core::AsrStream {
 public:
  void send(std::span<const std::byte> pcm) override { bytesSent += pcm.size(); }
  void finish() override { ++finished; }
  void cancel() override { ++cancelled; }

  std::size_t bytesSent = 0;
  int finished = 0;
  int cancelled = 0;
};

// A captured client: current while the test says so; records deliveries and
// answers them when the test says.
class FakeDestination final : public ResultDestination {
 public:
  bool isCurrent() const override { return current; }
  void deliver(std::string text, std::shared_ptr<InputDeliveryRequest> request,
               std::function<void(bool)> completion) override {
    delivered.push_back(text);
    requests.push_back(std::move(request));
    completions.push_back(std::move(completion));
  }

  bool current = true;
  std::vector<std::string> delivered;
  std::vector<std::shared_ptr<InputDeliveryRequest>> requests;
  std::vector<std::function<void(bool)>> completions;
};

// A model over settings, a history file, a main queue on a manual clock, a
// notification centre and an audio system of the test's own, with fake
// translation, recognition and dictation services.
class TranslateModelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<TranslateModel> makeModel();
  // Types `text` into the input and lets the debounce run out.
  void typeAndWait(const std::string& text);
  // Answers the last translation request.
  void answer(const std::string& translation, core::AiSource source = core::AiSource::cloud);

  std::filesystem::path folder;
  std::filesystem::path historyFile;
  platform::NotificationCenter center;
  platform::ManualScheduler queue;
  std::shared_ptr<core::ImeSettings> settings;
  SyntheticAudioSystem audio;
  core::AccountSessionState account = core::AccountSessionState::signedOut();
  int accountReads = 0;
  std::vector<ServiceCall> translations;
  std::vector<ServiceCall> recognitions;
  // Pages of documents; `to` holds the document's file key.
  std::vector<ServiceCall> documentRecognitions;
  std::vector<std::string> asrLanguages;
  std::vector<core::AiProvider::AsrEventHandler> asrHandlers;
  std::vector<std::shared_ptr<RecordingAsrStream>> streams;
  platform::ScreenCapture::Command captureCommand{"/bin/true"};
  std::unique_ptr<TranslateModel> model;
};

}  // namespace tolv::app::testing
