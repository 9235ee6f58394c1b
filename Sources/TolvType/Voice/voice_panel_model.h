#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TolvCore/Service/ai_error.h"

namespace tolv::app {

// What the voice panel shows, written only by the voice input controller on
// the main thread. Every change is published to the observer (the panel's
// view redraws); a change that can alter the panel's size also calls
// `onLayoutChange`, and a phase change then `onPhaseChange`.
class VoiceModel {
 public:
  enum class Phase { ready, recording, finishing, failed, completed };
  static constexpr std::size_t kLevelCount = 7;

  const std::string& transcript() const { return transcript_; }
  void setTranscript(std::string transcript);
  // Oldest first, each 0…1.
  const std::vector<double>& levels() const { return levels_; }
  void setLevels(std::vector<double> levels);
  // Keeps the newest `kLevelCount` levels, `level` last.
  void appendLevel(double level);
  const std::string& status() const { return status_; }
  void setStatus(std::string status);
  Phase phase() const { return phase_; }
  void setPhase(Phase phase);
  // The running session was started by a click: no hold button is offered.
  bool clickActive() const { return clickActive_; }
  void setClickActive(bool clickActive);
  // Grows whenever a session ends, so the hold button drops older presses.
  std::uint64_t cancelGeneration() const { return cancelGeneration_; }
  void bumpCancelGeneration();
  core::AiErrorAction errorAction() const { return errorAction_; }
  void setErrorAction(core::AiErrorAction errorAction);

  // Calls `onLayoutChange` (the controller's resize), when set.
  void layoutChanged() const;

  std::function<void()> onLayoutChange;
  std::function<void()> onPhaseChange;
  std::function<void()> onPublish;

 private:
  void publish() const;

  std::string transcript_;
  std::vector<double> levels_ = std::vector<double>(kLevelCount, 0.0);
  std::string status_;
  Phase phase_ = Phase::ready;
  bool clickActive_ = false;
  std::uint64_t cancelGeneration_ = 0;
  core::AiErrorAction errorAction_ = core::AiErrorAction::retryOnly;
};

}  // namespace tolv::app
