#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "TolvType/Kit/we_binding.h"

namespace tolv::app {

class SettingsModel;

// The page of the account and the AI tools: whether and how the user is
// signed in, with sign-in, sign-out or a retry after a failed read of the
// stored sign-in, and one card that opens the translation and writing
// panel, voice input, screenshot and batch text recognition and the local
// recognition page. The page keeps nothing of its own; every button hands
// its action on.
class AccountPage final : public QWidget {
 public:
  // What voice input started from a button is doing.
  enum class VoicePhase { ready, recording, finishing, failed, completed };
  struct VoiceState {
    VoicePhase phase = VoicePhase::ready;
    // Voice input started from a button is running.
    bool clickActive = false;
  };

  // The parts of the program the buttons start; a missing one does nothing.
  struct Services {
    // The voice controller's state; a fresh ready one when null.
    std::shared_ptr<WeState<VoiceState>> voice = {};
    // Opens the login window; the one the program handed in when empty.
    std::function<void()> signIn = {};
    // Closes the AI panel while it shows, else opens it.
    std::function<void()> toggleAiPanel = {};
    std::function<void()> toggleVoice = {};
    std::function<void()> captureScreenText = {};
    std::function<void()> openBatchRecognition = {};
  };

  AccountPage(SettingsModel& model, Services services, QWidget* parent = nullptr);
  // With the program's own services.
  explicit AccountPage(SettingsModel& model, QWidget* parent = nullptr);

  // The localisation key of the voice row's button.
  static std::string voiceButtonKey(const VoiceState& voice);

 private:
  QWidget* header();
  QWidget* voiceButton();

  SettingsModel& model_;
  Services services_;
};

}  // namespace tolv::app
