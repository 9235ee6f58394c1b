#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Desktop/screen_capture.h"
#include "TolvCore/Ai/local_availability.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::core {
class ImeSettings;
class OcrProvider;
}  // namespace tolv::core

namespace tolv::platform {
class Bundle;
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

class ActiveClient;
class InputDeliveryRequest;
class ResultDestination;

// One screen recognition: the client the text goes to, captured when the
// capture began, and the delivery that is cancelled once the request ends.
class OcrInputRequest {
 public:
  // None without a destination or when it is no longer current.
  static std::shared_ptr<OcrInputRequest> make(std::shared_ptr<ResultDestination> destination);

  explicit OcrInputRequest(std::shared_ptr<ResultDestination> destination);

  ResultDestination& destination() const { return *destination_; }
  const std::shared_ptr<InputDeliveryRequest>& delivery() const { return delivery_; }
  // The delivery was not cancelled and the client is still the current one.
  bool canDeliver() const;

 private:
  std::shared_ptr<ResultDestination> destination_;
  std::shared_ptr<InputDeliveryRequest> delivery_;
};

// Screen-region recognition: the user drags a rectangle on the screen, its
// text is recognised in the input language of the moment the capture began
// and typed into the client that was active then. One at a time; every
// outcome the user should know of is told by a short notice. Main thread
// only: the capture's end and the recognition's answer come back through
// the main queue and are dropped once their request has ended.
class ScreenshotOcr {
 public:
  struct Environment {
    std::shared_ptr<core::ImeSettings> settings;
    // Outlive the recogniser.
    ActiveClient* activeClient = nullptr;
    platform::Scheduler* mainQueue = nullptr;
    // The provider that routes between the device and the service.
    core::OcrProvider* ocr = nullptr;
    const platform::Bundle* bundle = nullptr;
    platform::ScreenCapture::Command captureCommand;
    // Where capture files are written; none, with the reason in `error`,
    // when there is no such folder.
    std::function<std::optional<std::filesystem::path>(std::string* error)> temporaryFolder;
    // Local recognition as it stands now.
    std::function<core::LocalAvailability()> availability;
    // The ActiveClient's destination for the text; none when there is no client.
    std::function<std::shared_ptr<ResultDestination>()> makeDestination;
    // The hint pill and the desktop notification of a notice.
    std::function<void(const std::string& text)> flashHint;
    std::function<void(const std::string& title, const std::string& body)> postUserNotification;
  };

  // Over the process's services; created on first use and never destroyed.
  static ScreenshotOcr& shared();

  explicit ScreenshotOcr(Environment environment);
  ScreenshotOcr(const ScreenshotOcr&) = delete;
  ScreenshotOcr& operator=(const ScreenshotOcr&) = delete;

  // Starts one capture and returns at once; ignored while one runs.
  void captureAndRecognize();

  // From the start of a capture until its request has ended.
  bool running() const { return running_; }

 private:
  void handleCapture(int status, const std::filesystem::path& file, const std::string& language,
                     const std::shared_ptr<OcrInputRequest>& request);
  void recognized(core::Result<std::string, core::AiError> result, const std::string& language,
                  const std::shared_ptr<OcrInputRequest>& request);
  void deliver(std::string text, const std::shared_ptr<OcrInputRequest>& request);
  void finish(const std::shared_ptr<OcrInputRequest>& request);
  void handleFailure(const core::AiError& error);
  void notify(const std::string& title, const std::string& body);
  bool canServeLocally(const std::string& language) const;

  Environment environment_;
  bool running_ = false;
  std::shared_ptr<OcrInputRequest> request_;
  // Late callbacks hold this weakly: none of them outlives the recogniser.
  std::shared_ptr<ScreenshotOcr*> self_ = std::make_shared<ScreenshotOcr*>(this);
};

}  // namespace tolv::app
