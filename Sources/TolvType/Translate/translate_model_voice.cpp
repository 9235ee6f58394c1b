// The voice side of the translation model: push-to-talk dictation in the
// source language, whose shaped final text becomes the input.
#include <utility>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Service/lang_codes.h"
#include "TolvCore/Service/voice_text.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Text/vurel_mongolian_converter.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Voice/audio_capture.h"
#include "TolvType/Voice/held_voice_request.h"

namespace tolv::app {

bool TranslateModel::isLive(const std::shared_ptr<HeldVoiceRequest>& request) const {
  // accepts() goes first because it rules out a null request. After a committed stop the request
  // is released but not cancelled, so this turns false while accepts() can still hold.
  return accepts(request) && request->isHeld();
}

// `held` is not asked: the results that follow a committed stop still count.
bool TranslateModel::accepts(const std::shared_ptr<HeldVoiceRequest>& request) const {
  // Comparing pointers ties events to the newest session: once startRecording() installs another
  // request, those of the older one no longer match.
  return request && request == voiceRequest_ && !request->isCancelled() && request->targetIsCurrent();
}

void TranslateModel::startRecording() {
  refreshAccountState();
  if (accountUnsettled()) return;
  // After a committed stop asr_ remains until the stream closes or fails, so a new recording
  // cannot begin while the last one is still being recognised.
  if (isLive(voiceRequest_) || asr_) return;
  // A leftover request is cancelled, so that a permission answer still on its way to it is
  // ignored.
  if (voiceRequest_) {
    voiceRequest_->release();
    voiceRequest_->cancel();
  }
  auto request = std::make_shared<HeldVoiceRequest>([] { return true; });
  voiceRequest_ = request;
  const auto lang = concreteSourceLang();
  if (settings_->get(core::SettingsKey::offlineMode)) {
    status_ = core::L10n::t("offline.blocked");
    Q_EMIT changed();
    return;
  }
  AudioCapture::requestAuthorization(
      [life = std::weak_ptr<TranslateModel*>(life_), request, lang](bool granted) {
        const auto model = life.lock();
        // The user may have let go while the permission question was open; recording must not
        // start then.
        if (!model || !(*model)->isLive(request)) return;
        auto& self = **model;
        if (granted) return self.beginAsr(lang, request);
        request->release();
        request->cancel();
        self.status_ = core::L10n::t("voice.err.noMicPermission");
        Q_EMIT self.changed();
      },
      audioSystem_, mainQueue_);
}

void TranslateModel::beginAsr(const std::string& lang, const std::shared_ptr<HeldVoiceRequest>& request) {
  if (!isLive(request)) return;
  sessionLang_ = lang;
  transcript_.clear();
  status_ = core::L10n::t("voice.status.listening");
  recording_ = true;
  // The stream exists before the microphone starts, so the first chunk already has somewhere to
  // go.
  asr_ = startAsr(lang, [back = returner(), request](core::AsrStreamEvent event) {
    back([request, event = std::move(event)](TranslateModel& model) {
      // Events of an older or cancelled session end here.
      if (model.accepts(request)) model.handleAsr(event);
    });
  });
  // Holds the stream itself: what was recorded before a stop still reaches
  // the stream that was running then.
  capture_->setOnPCM([stream = asr_](std::span<const std::byte> chunk) { stream->send(chunk); });
  const auto micUID = settings_->get(core::SettingsKey::voiceMicUID);
  if (auto started = capture_->start(micUID); !started) {
    status_ = started.error().description();
    // The status is set first and survives, because stopRecording() clears only the listening
    // text.
    stopRecording(false);
    return;
  }
  Q_EMIT changed();
}

// Needs a request: handleAsr() is reached only after accepts() has confirmed one. Cancelling it
// makes accepts() reject whatever the stream still sends.
void TranslateModel::endVoiceSession() {
  voiceCancelGeneration_ += 1;
  voiceRequest_->release();
  voiceRequest_->cancel();
  recording_ = false;
  capture_->stop(true);
  asr_.reset();
}

void TranslateModel::handleAsr(const core::AsrStreamEvent& event) {
  using EventKind = core::AsrStreamEvent::Kind;
  switch (event.kind) {
    case EventKind::partial:
    case EventKind::final:
      // Replaced, not appended: "ab" followed by "abc" leaves "abc".
      transcript_ = core::VurelMongolianConverter::normalizeUpstream(event.text, sessionLang_,
                                                                     *platform::Bundle::main());
      Q_EMIT changed();
      return;
    case EventKind::error: {
      endVoiceSession();
      status_ = event.error.message;
      errorAction_ = core::AiErrorAction::of(event.error.statusCode, sessionLang_);
      Q_EMIT changed();
      return;
    }
    // The normal end after a committed stop. The last transcript is shaped by the punctuation and
    // digit settings, with Chinese rules if the session's language is not a known one, and then
    // translated.
    case EventKind::closed: {
      endVoiceSession();
      transcript_ =
          core::VoiceText::shape(transcript_, core::languageFrom(sessionLang_).value_or(core::Language::zh),
                                 settings_->get(core::SettingsKey::voicePunctStyle),
                                 settings_->get(core::SettingsKey::voiceTrimTrailingPunct),
                                 settings_->get(core::SettingsKey::voiceArabicDigits));
      // Nothing was said, or shaping left nothing: the "recognizing" status goes and the input
      // stays as it was.
      if (transcript_.empty()) {
        status_.clear();
        Q_EMIT changed();
        return;
      }
      translateRecognized(transcript_, sessionLang_);
      return;
    }
  }
}

// Shared by dictation and picture recognition. With an automatic source, target "zh" and text in
// "zh", the source becomes "zh" and the target "mvf", so the two never stay equal to `lang`.
void TranslateModel::translateRecognized(std::string text, const std::string& lang) {
  if (sourceLang_ == core::LangCodes::mtAuto) setSourceLang(lang);
  if (targetLang_ == lang) setTargetLang(lang == "zh" ? "mvf" : "zh");
  status_.clear();
  cancelDebounce();
  setInput(std::move(text));
  translate();
}

// With `commit` the stream is asked to finish and its closing event brings the text; without it
// the stream and request are cancelled and the transcript goes no further.
void TranslateModel::stopRecording(bool commit) {
  voiceCancelGeneration_ += 1;
  if (voiceRequest_) {
    voiceRequest_->release();
    if (!commit) voiceRequest_->cancel();
  }
  // Covers a release before recording began, for example while permission is pending: letting go
  // of the request is enough to keep beginAsr() from running.
  if (!recording_ && !asr_) {
    Q_EMIT changed();
    return;
  }
  capture_->stop(true);
  recording_ = false;
  if (commit) {
    status_ = core::L10n::t("status.recognizing");
    // asr_ is kept here; handleAsr() drops it when the stream closes or reports an error.
    if (asr_) asr_->finish();
  } else {
    if (asr_) asr_->cancel();
    asr_.reset();
    // Just the listening text is cleared, so an error message, such as one from a microphone that
    // failed to start, stays visible.
    if (!status_.empty() && status_ == core::L10n::t("voice.status.listening")) status_.clear();
  }
  Q_EMIT changed();
}

}  // namespace tolv::app
