/*
 * Carries one dictation from the gesture that starts it to the text left in the client. begin()
 * notes who holds the gesture and makes a request, start() checks offline mode and microphone
 * access, and beginSession() connects capture to the recognition stream, whose events reach
 * handle(). Answers from recognition and polishing come back through the main queue with their
 * request, and are dropped once request_ is a different one. The end of a gesture goes through
 * stop(), which either lets recognition finish or cancels it; failures to start go through
 * failRecording().
 */
#include "TolvType/Voice/voice_input_controller.h"

#include <utility>

#include "Platform/Audio/audio_engine.h"
#include "Platform/Bundle/bundle.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Backend/ai_service.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Catalogs/voice_audio_meter.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Service/voice_text.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Text/vurel_mongolian_converter.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/Controller/active_client_dictation.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Offline/ai_router.h"
#include "TolvType/Panels/login_window_controller.h"
#include "TolvType/StatusBar/status_bar.h"
#include "TolvType/Voice/audio_capture.h"
#include "TolvType/Voice/held_voice_request.h"
#include "TolvType/Voice/voice_panel_view.h"

namespace tolv::app {
namespace {

using Phase = VoiceModel::Phase;
using core::HostWriteResult;
using Key = core::SettingsKey;

std::string captureErrorMessage(const AudioCapture::CaptureError& error) {
  using Kind = AudioCapture::CaptureError::Kind;
  switch (error.kind) {
    case Kind::converterUnavailable:
      return core::L10n::t("voice.err.converter", error.detail);
    case Kind::engineStart:
      return core::L10n::t("voice.err.start", error.detail);
    case Kind::permissionDenied:
      return core::L10n::t("voice.err.noMicPermission");
    case Kind::noInputDevice:
      return core::L10n::t("voice.err.noDevice");
  }
  return core::L10n::t("voice.err.start", error.description());
}

// The status after a commit that did not go through cleanly; none when it
// was accepted.
std::optional<std::string> commitTrouble(HostWriteResult result) {
  switch (result) {
    case HostWriteResult::rejected:
      return core::L10n::t("voice.status.notInserted");
    case HostWriteResult::unconfirmed:
      return core::L10n::t("voice.status.unconfirmed");
    case HostWriteResult::accepted:
      break;
  }
  return std::nullopt;
}

// Fills in only the entries the caller left empty, so those it supplied are kept. becomeAccessory
// gets no default, which is why start() tests it before calling.
VoiceInputController::Environment withProcessDefaults(VoiceInputController::Environment environment) {
  if (environment.mainQueue == nullptr) environment.mainQueue = &platform::QtScheduler::main();
  if (!environment.settings) environment.settings = core::ImeSettings::shared();
  if (environment.activeClient == nullptr) environment.activeClient = &ActiveClient::shared();
  if (environment.candidatePanel == nullptr) environment.candidatePanel = &CandidatePanel::shared();
  if (environment.audioSystem == nullptr) environment.audioSystem = &platform::AudioSystem::shared();
  if (!environment.bundle) environment.bundle = platform::Bundle::main();
  if (!environment.startAsr) {
    environment.startAsr = [](std::string_view lang, core::AiProvider::AsrEventHandler onEvent) {
      return AiRouter::provider().startAsr(lang, std::move(onEvent));
    };
  }
  if (!environment.voicePolish) {
    environment.voicePolish = [](std::string_view text, std::string_view lang,
                                 core::AiTextCompletion completion) {
      core::AiService::shared().voicePolish(text, lang, std::move(completion));
    };
  }
  if (!environment.showLogin) {
    environment.showLogin = [] { LoginWindowController::shared().show([] {}); };
  }
  if (!environment.reduceMotion) environment.reduceMotion = [] { return false; };
  if (!environment.refreshStatusBar) environment.refreshStatusBar = [] { StatusBar::shared().refresh(); };
  return environment;
}

}  // namespace

VoiceInputController& VoiceInputController::shared() {
  // Never released: its panel must not outlive the application object at exit.
  static auto* controller = new VoiceInputController(Environment{});
  return *controller;
}

// Callbacks hold life_ weakly and lock it before touching the controller, so one that runs after
// destruction does nothing.
VoiceInputController::VoiceInputController(Environment environment)
    : env_(withProcessDefaults(std::move(environment))),
      life_(std::make_shared<VoiceInputController*>(this)) {
  model_.onLayoutChange = [this] {
    later([](VoiceInputController& self) { self.resizePanelWhenReleased(true); });
  };
  model_.onPhaseChange = [this] {
    if (env_.refreshStatusBar) env_.refreshStatusBar();
  };
}

VoiceInputController::~VoiceInputController() {
  // Dropped first, so a callback set off by the cancel or stop below no longer finds a controller.
  life_.reset();
  if (asr_) asr_->cancel();
  if (capture_) capture_->stop(false);
}

void VoiceInputController::later(std::function<void(VoiceInputController&)> step,
                                 std::chrono::milliseconds delay) {
  auto task = [life = std::weak_ptr<VoiceInputController*>(life_), step = std::move(step)] {
    if (const auto self = life.lock()) step(**self);
  };
  if (delay.count() > 0) {
    env_.mainQueue->postAfter(delay, std::move(task));
  } else {
    env_.mainQueue->post(std::move(task));
  }
}

// Created on first use. The stop paths call this too and may create a capture that never ran; the
// destructor tests capture_ instead, so it does not.
AudioCapture& VoiceInputController::capture() {
  if (!capture_) capture_ = std::make_unique<AudioCapture>(*env_.audioSystem);
  return *capture_;
}

bool VoiceInputController::hasSession() const { return dictation_ || request_ || asr_; }

bool VoiceInputController::isActive() const { return owner_ || model_.phase() == Phase::recording; }

bool VoiceInputController::sessionActive() const {
  return owner_ || model_.phase() == Phase::recording || model_.phase() == Phase::finishing;
}

std::string VoiceInputController::voiceButtonTitle() const {
  if (model_.phase() == Phase::finishing) return core::L10n::t("voice.click.finishing");
  if (isActive()) return core::L10n::t("voice.click.stop");
  return core::L10n::t("menu.voice");
}

// Ends the gesture only. request_ stays as it is, because after a closed stream its text has still
// to be polished or committed; a caller that wants late results dropped cancels the request
// itself.
void VoiceInputController::releaseGesture() {
  owner_.reset();
  model_.setClickActive(false);
  if (env_.refreshStatusBar) env_.refreshStatusBar();
}

void VoiceInputController::setStatus(std::string status) { model_.setStatus(std::move(status)); }

core::Language VoiceInputController::sessionLanguage() const {
  return core::languageFrom(sessionLang_).value_or(core::Language::zh);
}

// Uses the options beginSession() read, so a setting changed during a dictation takes effect with
// the next one.
std::string VoiceInputController::shaped(std::string_view text, bool trimTrailing) const {
  return core::VoiceText::shape(text, sessionLanguage(), punctStyle_, trimTrailing, arabicDigits_);
}

void VoiceInputController::begin(Activation activation) {
  // The phase test covers the time when the stream has closed and polishing is pending: owner_ and
  // asr_ are both empty then, and only the finishing phase keeps a new press from replacing
  // request_.
  if (owner_ || asr_ || model_.phase() == Phase::finishing) return;
  core::Log::debug(core::Log::Category::panel, "Voice hold began");
  if (request_) request_->cancel();
  inputTarget_ = env_.activeClient->inputTarget();
  // A click needs a target. The shortcut and the hold button go on without one: the transcript
  // still reaches the model, and finishDictation() then answers rejected for text that is not
  // empty.
  if (activation == Activation::click && !inputTarget_) {
    showPanel();
    failRecording(core::L10n::t("voice.click.target"));
    return;
  }
  // With no target the request counts its target as current, so such a session is not ended as
  // undeliverable.
  request_ =
      std::make_shared<HeldVoiceRequest>([target = inputTarget_] { return !target || target->isCurrent(); });
  owner_ = activation;
  model_.setClickActive(activation == Activation::click);
  if (env_.refreshStatusBar) env_.refreshStatusBar();
  if (activation == Activation::click) showPanel();
  if (!capture().isRunning()) start(request_);
}

void VoiceInputController::start(const Request& request) {
  if (env_.settings->get(Key::offlineMode)) {
    showPanel();
    failRecording(core::L10n::t("offline.blocked"));
    return;
  }
  env_.activeClient->rememberFrontmostApp();
  if (env_.audioSystem->microphoneAccess() == platform::MicrophoneAccess::notDetermined &&
      env_.becomeAccessory) {
    env_.becomeAccessory();
  }
  AudioCapture::requestAuthorization(
      [life = std::weak_ptr<VoiceInputController*>(life_), request](bool granted) {
        const auto self = life.lock();
        if (!self || (*self)->request_ != request) return;
        auto& controller = **self;
        // Example: the shortcut is released while the permission question is open. finishGesture()
        // releases the request and stop(false) cancels it; a grant that comes later finds isHeld()
        // false and owner_ empty, so no recording starts. If owner_ is still set, the session is
        // stopped here.
        if (!request->isHeld() || !request->isCurrent()) {
          if (controller.owner_) controller.stop(false);
          return;
        }
        if (granted) return controller.beginSession(request);
        controller.showPanel();
        controller.failRecording(core::L10n::t("voice.err.noMicPermission"));
      },
      *env_.audioSystem, *env_.mainQueue);
}

void VoiceInputController::beginSession(const Request& request) {
  if (request != request_ || !request->isHeld() || !request->isCurrent()) return;
  const auto& settings = *env_.settings;
  const std::string voiceLanguage = settings.voiceLanguage();
  sessionLang_ =
      voiceLanguage.empty() ? std::string(core::languageCode(settings.inputLanguage())) : voiceLanguage;
  punctStyle_ = settings.get(Key::voicePunctStyle);
  trimTrailing_ = settings.get(Key::voiceTrimTrailingPunct);
  arabicDigits_ = settings.get(Key::voiceArabicDigits);
  aiPolish_ = settings.get(Key::voiceAiPolish);

  // A half-typed word goes into the client before the dictation takes the
  // insertion point.
  if (inputTarget_) {
    if (auto* controller = inputTarget_->controller()) {
      controller->session().commitComposition(true);
      env_.candidatePanel->hide();
    }
  }
  dictation_ = inputTarget_ ? ActiveClient::Dictation::start(*inputTarget_) : nullptr;

  model_.setTranscript({});
  model_.setLevels(std::vector<double>(VoiceModel::kLevelCount, 0.0));
  setStatus(core::L10n::t("voice.status.listening"));
  model_.setPhase(Phase::recording);
  model_.setErrorAction(core::AiErrorAction::retryOnly);
  showPanel();

  const auto life = std::weak_ptr<VoiceInputController*>(life_);
  auto* mainQueue = env_.mainQueue;
  asr_ = env_.startAsr(sessionLang_, [life, request, mainQueue](core::AsrStreamEvent event) {
    mainQueue->post([life, request, event = std::move(event)] {
      const auto self = life.lock();
      if (!self || (*self)->request_ != request) return;
      auto& controller = **self;
      // Events queued before a cancel, or before the target went away, end here;
      // finishUndeliverableRequest() stops the session if it is still active and otherwise does
      // nothing.
      if (request->isCancelled() || !request->targetIsCurrent())
        return controller.finishUndeliverableRequest(request);
      controller.handle(event);
    });
  });
  // Set before start(), so the first chunk already has a receiver. The lambda keeps its own
  // reference to the stream and sends without going through the main queue; only the level is
  // posted, since it touches the model.
  capture().setOnPCM([stream = asr_, life, request, mainQueue](std::span<const std::byte> chunk) {
    if (stream) stream->send(chunk);
    const double level = core::VoiceAudioMeter::level(
        std::span(reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size()));
    mainQueue->post([life, request, level] {
      const auto self = life.lock();
      if (!self || (*self)->request_ != request || (*self)->model_.phase() != Phase::recording) return;
      (*self)->model_.appendLevel(level);
    });
  });
  const std::string micUID = settings.get(Key::voiceMicUID);
  if (auto started = capture().start(micUID); !started) {
    failRecording(captureErrorMessage(started.error()));
    return;
  }
  if (!owner_ && capture().isRunning()) stop(false);
}

void VoiceInputController::handle(const core::AsrStreamEvent& event) {
  using Kind = core::AsrStreamEvent::Kind;
  switch (event.kind) {
    case Kind::partial:
    case Kind::final: {
      // Each event replaces the whole transcript, partial and final alike; nothing is appended. A
      // final event does not end the session, which waits for closed or error.
      std::string text = env_.bundle ? core::VurelMongolianConverter::normalizeUpstream(
                                           event.text, sessionLang_, *env_.bundle)
                                     : event.text;
      model_.setTranscript(text);
      // False keeps trailing punctuation while more text may follow; trimTrailing_ is applied to
      // the closing text further down.
      updateDictation(text, false);
      return;
    }
    case Kind::error: {
      setStatus(event.error.message);
      model_.setErrorAction(core::AiErrorAction::of(event.error.statusCode, sessionLang_));
      model_.setPhase(Phase::failed);
      model_.bumpCancelGeneration();
      releaseGesture();
      panelRequest_.reset();
      capture().stop(false);
      asr_.reset();
      // What was recognised before the error is kept. The request is cancelled only afterwards,
      // because without a dictation finishDictation() tests request_ and commits through it.
      const auto result = finishDictation(shaped(model_.transcript(), trimTrailing_));
      if (request_) request_->cancel();
      if (const auto trouble = commitTrouble(result)) {
        setStatus(model_.status() + " · " + *trouble);
      }
      return;
    }
    case Kind::closed: {
      model_.setPhase(Phase::finishing);
      model_.bumpCancelGeneration();
      releaseGesture();
      panelRequest_.reset();
      capture().stop(false);
      asr_.reset();
      const std::string text = shaped(model_.transcript(), trimTrailing_);
      if (aiPolish_ && !text.empty()) return polishThenCommit(text);
      const auto result = finishDictation(text);
      const auto trouble = commitTrouble(result);
      // Empty text can be accepted as well, so it is told apart here and leaves the status blank
      // instead of announcing an insertion.
      setStatus(trouble ? *trouble : text.empty() ? std::string() : core::L10n::t("voice.status.inserted"));
      model_.setPhase(Phase::completed);
      if (result == HostWriteResult::accepted) {
        hidePanelAnimated();
      } else {
        hidePanelSoon();
      }
      return;
    }
  }
}

void VoiceInputController::updateDictation(std::string_view text, bool finalPass) {
  if (!dictation_) return;
  if (!dictation_->update(shaped(text, finalPass && trimTrailing_))) stop(false);
}

// A live dictation is finished in place and dropped. Without one the text is committed straight to
// the target, but only while the request is current; empty text needs no write and counts as
// accepted.
HostWriteResult VoiceInputController::finishDictation(std::string_view text) {
  if (dictation_) {
    const auto result = dictation_->finish(text);
    dictation_.reset();
    return result;
  }
  if (text.empty()) return HostWriteResult::accepted;
  if (!inputTarget_) return HostWriteResult::rejected;
  if (request_ && request_->isCurrent()) return inputTarget_->commit(text, request_);
  return HostWriteResult::rejected;
}

void VoiceInputController::polishThenCommit(const std::string& text) {
  if (!request_) return;
  if (!request_->isCurrent()) return finishUndeliverableRequest(request_);
  setStatus(core::L10n::t("voice.status.polishing"));
  auto* mainQueue = env_.mainQueue;
  // The phase stays at finishing until the answer comes. The lambda carries the unpolished text,
  // so that it can still be written if polishing fails.
  env_.voicePolish(text, sessionLang_,
                   [life = std::weak_ptr<VoiceInputController*>(life_), request = request_, text,
                    mainQueue](core::Result<std::string, core::AiError> result) {
                     mainQueue->post([life, request, text, result = std::move(result)] {
                       const auto self = life.lock();
                       if (!self || (*self)->request_ != request) return;
                       auto& controller = **self;
                       if (!request->isCurrent()) return controller.finishUndeliverableRequest(request);
                       controller.polished(text, result);
                     });
                   });
}

void VoiceInputController::polished(const std::string& text,
                                    const core::Result<std::string, core::AiError>& result) {
  if (result) {
    // An empty answer falls back to the unpolished text rather than erasing what was said.
    const std::string final = result.value().empty() ? text : result.value();
    const auto written = finishDictation(final);
    model_.setTranscript(final);
    const auto trouble = commitTrouble(written);
    setStatus(trouble ? *trouble : core::L10n::t("voice.status.polishedInserted"));
    model_.setPhase(Phase::completed);
    if (written == HostWriteResult::accepted) {
      hidePanelAnimated();
    } else {
      hidePanelSoon();
    }
    return;
  }
  // A failed polish still delivers the text as recognised. Trouble with the write takes the status
  // ahead of the polish error.
  const auto written = finishDictation(text);
  const auto trouble = commitTrouble(written);
  setStatus(trouble ? *trouble : core::L10n::t("voice.status.polishFailed", result.error().message));
  model_.setPhase(Phase::completed);
  hidePanelSoon();
}

void VoiceInputController::pushEnded() {
  // Releasing the shortcut must not end a session started by a click or the hold button.
  if (owner_ != Activation::shortcut) return;
  core::Log::debug(core::Log::Category::panel, "Voice hold released");
  finishGesture();
}

void VoiceInputController::finishGesture() {
  if (!owner_) return;
  releaseGesture();
  if (request_) request_->release();
  // Commits only if audio was being captured. A gesture that ended before capture began, say with
  // the microphone question still open, has nothing to recognise and is cancelled.
  stop(capture().isRunning());
}

void VoiceInputController::toggleFromButton() {
  if (model_.phase() == Phase::finishing) return;
  if (!owner_ && model_.phase() != Phase::recording) return begin(Activation::click);
  finishGesture();
}

void VoiceInputController::panelPushBegan() {
  const Request before = request_;
  begin(Activation::holdButton);
  // begin() may refuse or fail at once. Comparing with the earlier request shows whether this
  // press really made one; otherwise its release must not end a session begun another way.
  if (request_ && request_ != before && owner_) panelRequest_ = request_;
}

void VoiceInputController::panelPushEnded() {
  if (!panelRequest_) return;
  const Request pressed = std::exchange(panelRequest_, nullptr);
  if (pressed == request_ && owner_ == Activation::holdButton) finishGesture();
}

// With commit, the request is released but not cancelled: the stream is asked to finish and its
// last events arrive in handle(), where closed leads to the write. Without commit, request and
// stream are cancelled at once, yet the text the dictation already holds is kept.
void VoiceInputController::stop(bool commit) {
  owner_.reset();
  model_.setClickActive(false);
  if (env_.refreshStatusBar) env_.refreshStatusBar();
  panelRequest_.reset();
  model_.bumpCancelGeneration();
  if (request_) request_->release();
  if (commit) {
    capture().stop(true);
    model_.setPhase(Phase::finishing);
    setStatus(core::L10n::t("status.recognizing"));
    if (asr_) asr_->finish();
    return;
  }
  // Events already queued then find the request cancelled, and with the phase at completed and
  // owner_ empty finishUndeliverableRequest() leaves them without effect.
  if (request_) request_->cancel();
  if (asr_) asr_->cancel();
  capture().stop(false);
  model_.setPhase(Phase::completed);
  std::optional<HostWriteResult> kept;
  if (dictation_) {
    kept = dictation_->finish(dictation_->text().value_or(std::string()));
    dictation_.reset();
  }
  asr_.reset();
  const auto trouble = kept ? commitTrouble(*kept) : std::nullopt;
  setStatus(trouble ? *trouble : std::string());
  if (!model_.status().empty()) {
    hidePanelSoon();
  } else if (window_) {
    hidePanelAnimated();
  }
}

bool VoiceInputController::cancelExplicitly() {
  if (!owner_ && model_.phase() != Phase::recording && model_.phase() != Phase::finishing) return false;
  // Taken out before stop(false), which would otherwise finish it with the spoken text. If the
  // dictation reports text, original() is put back in its place; if not, the dictation just ends.
  auto dictation = std::move(dictation_);
  stop(false);
  if (dictation) {
    if (dictation->text()) {
      if (const auto trouble = commitTrouble(dictation->finish(dictation->original()))) setStatus(*trouble);
    } else {
      dictation->end();
    }
  }
  return true;
}

// Called from begin() before a new request exists as well as from a session being set up, so
// members are tested before use. Text already dictated is kept, and the result of that write is
// not shown, as the status carries the message.
void VoiceInputController::failRecording(const std::string& message) {
  releaseGesture();
  panelRequest_.reset();
  if (request_) request_->cancel();
  model_.bumpCancelGeneration();
  if (asr_) asr_->cancel();
  asr_.reset();
  capture().stop(false);
  if (dictation_) {
    dictation_->finish(dictation_->text().value_or(std::string()));
    dictation_.reset();
  }
  setStatus(message);
  model_.setPhase(Phase::failed);
}

void VoiceInputController::finishUndeliverableRequest(const Request& request) {
  // A late answer for a replaced request, or one that arrives after the session has ended, must
  // not stop what runs now.
  if (request == request_ && sessionActive()) stop(false);
}

void VoiceInputController::handleErrorAction() {
  if (model_.errorAction() == core::AiErrorAction::reLogin) return env_.showLogin();
  // Any action but a new login only brings the panel back; recording begins with the next gesture.
  show();
}

void VoiceInputController::show() {
  // A running session keeps its phase and status; only an idle panel goes back to ready.
  if (!asr_ && !owner_ && model_.phase() != Phase::finishing) {
    model_.setPhase(Phase::ready);
    setStatus(core::L10n::t("menu.voice"));
  }
  showPanel();
}

// Closing the window counts as an explicit cancel, so dictated text is replaced by the original
// rather than kept; with no session active it does nothing.
void VoiceInputController::windowWillClose() { cancelExplicitly(); }

}  // namespace tolv::app
