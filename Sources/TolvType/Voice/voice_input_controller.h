#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QRect>

#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Base/voice_punct_style.h"
#include "TolvCore/Session/text_client.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Voice/voice_panel_model.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::platform {
class AudioSystem;
class Bundle;
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

class AudioCapture;
class CandidatePanel;
class HeldVoiceRequest;
class VoiceOverlayPanel;

// Voice input for the whole process: a gesture (the voice shortcut held, the
// panel's hold-to-talk button, a click on a voice button) records the
// microphone into a speech-recognition stream, every result rewrites a live
// dictation in the client that was active when the gesture began, and the
// final text is shaped, normalised, optionally tidied by the service and
// committed. Results of a session never reach another client: every late
// callback carries the session's request and does nothing once that request
// is no longer current. Main thread only, except the per-chunk work on the
// capture's delivery queue.
class VoiceInputController {
 public:
  enum class Activation { shortcut, holdButton, click };

  // What the controller talks to; an unset member takes the process's own.
  struct Environment {
    platform::Scheduler* mainQueue = nullptr;
    std::shared_ptr<core::ImeSettings> settings;
    ActiveClient* activeClient = nullptr;
    CandidatePanel* candidatePanel = nullptr;
    platform::AudioSystem* audioSystem = nullptr;
    std::shared_ptr<const platform::Bundle> bundle;
    // The AI router's recognition stream.
    std::function<std::shared_ptr<core::AsrStream>(std::string_view imeLanguage,
                                                   core::AiProvider::AsrEventHandler)>
        startAsr;
    std::function<void(std::string_view text, std::string_view imeLanguage, core::AiTextCompletion)>
        voicePolish;
    std::function<void()> refreshStatusBar;
    std::function<void()> showLogin;
    // Makes the process one that may own the microphone prompt.
    std::function<void()> becomeAccessory;
    // The desktop's wish for less motion.
    std::function<bool()> reduceMotion;
  };

  static constexpr std::chrono::milliseconds kHideDelay{1200};

  static VoiceInputController& shared();

  explicit VoiceInputController(Environment environment);
  ~VoiceInputController();
  VoiceInputController(const VoiceInputController&) = delete;
  VoiceInputController& operator=(const VoiceInputController&) = delete;

  // A gesture begins a session unless one runs or is finishing.
  void begin(Activation activation);
  // The voice shortcut was released.
  void pushEnded();
  // A voice button: starts a click session or ends the running one.
  void toggleFromButton();
  // Ends the session: with `commit` the recorded audio is still recognised
  // and committed; without, everything pending is dropped and what the
  // dictation already wrote stays.
  void stop(bool commit);
  // The user's cancel: stops without committing and puts the client's
  // earlier selection back; whether there was anything to cancel.
  bool cancelExplicitly();
  std::string voiceButtonTitle() const;
  // Shows the panel, offering the hold-to-talk button when idle.
  void show();
  // The panel was closed.
  void windowWillClose();
  // Whether a dictation, a request or a stream exists: typing or clicking
  // into the client then ends dictation.
  bool hasSession() const;
  // Voice input is active: a gesture owns it, or it records.
  bool isActive() const;

  const VoiceModel& model() const { return model_; }
  std::optional<Activation> owner() const { return owner_; }
  VoiceOverlayPanel* window() const { return window_.get(); }
  const std::shared_ptr<HeldVoiceRequest>& request() const { return request_; }
  const std::shared_ptr<HeldVoiceRequest>& panelRequest() const { return panelRequest_; }

 private:
  using Request = std::shared_ptr<HeldVoiceRequest>;

  // Session.
  void start(const Request& request);
  void beginSession(const Request& request);
  void handle(const core::AsrStreamEvent& event);
  void updateDictation(std::string_view text, bool finalPass);
  core::HostWriteResult finishDictation(std::string_view text);
  void polishThenCommit(const std::string& text);
  void polished(const std::string& text, const core::Result<std::string, core::AiError>& result);
  void finishGesture();
  void panelPushBegan();
  void panelPushEnded();
  void failRecording(const std::string& message);
  void finishUndeliverableRequest(const Request& request);
  void handleErrorAction();
  void releaseGesture();
  void setStatus(std::string status);
  std::string shaped(std::string_view text, bool trimTrailing) const;
  core::Language sessionLanguage() const;
  bool sessionActive() const;
  // Runs `step` on the main queue while the controller lives.
  void later(std::function<void(VoiceInputController&)> step, std::chrono::milliseconds delay = {});
  AudioCapture& capture();

  // Panel.
  void showPanel();
  QRect panelFrame(QSize size);
  void resizePanelWhenReleased(bool animate);
  void hidePanelAnimated();
  void hidePanelSoon();

  Environment env_;
  std::shared_ptr<VoiceInputController*> life_;
  std::unique_ptr<AudioCapture> capture_;
  std::shared_ptr<core::AsrStream> asr_;
  std::unique_ptr<VoiceOverlayPanel> window_;
  std::uint64_t panelPresentation_ = 0;
  VoiceModel model_;
  std::unique_ptr<ActiveClient::Dictation> dictation_;
  core::VoicePunctStyle punctStyle_ = core::VoicePunctStyle::asIs;
  bool trimTrailing_ = false;
  bool arabicDigits_ = false;
  bool aiPolish_ = false;
  std::string sessionLang_ = "zh";
  std::optional<Activation> owner_;
  Request request_;
  Request panelRequest_;
  std::optional<ActiveClient::InputTarget> inputTarget_;
};

}  // namespace tolv::app
