/*
 * Stores each value first and notifies afterwards, so observers read the new state; the callbacks
 * run synchronously inside the setter.
 */
#include "TolvType/Voice/voice_panel_model.h"

#include <algorithm>
#include <utility>

namespace tolv::app {

void VoiceModel::setTranscript(std::string transcript) {
  transcript_ = std::move(transcript);
  publish();
}

void VoiceModel::setLevels(std::vector<double> levels) {
  levels_ = std::move(levels);
  publish();
}

void VoiceModel::appendLevel(double level) {
  std::vector<double> levels;
  // At most six old levels survive: from seven held, the oldest goes and the new one makes seven
  // again; from three held, all three stay and the result has four.
  const std::size_t kept = std::min(levels_.size(), kLevelCount - 1);
  levels.assign(levels_.end() - static_cast<std::ptrdiff_t>(kept), levels_.end());
  levels.push_back(level);
  setLevels(std::move(levels));
}

void VoiceModel::setStatus(std::string status) {
  status_ = std::move(status);
  publish();
  layoutChanged();
}

void VoiceModel::setPhase(Phase phase) {
  phase_ = phase;
  publish();
  // The layout callback runs before onPhaseChange, so a phase observer finds the resize request
  // already made.
  layoutChanged();
  if (onPhaseChange) onPhaseChange();
}

void VoiceModel::setClickActive(bool clickActive) {
  clickActive_ = clickActive;
  publish();
}

void VoiceModel::bumpCancelGeneration() {
  ++cancelGeneration_;
  publish();
}

void VoiceModel::setErrorAction(core::AiErrorAction errorAction) {
  errorAction_ = errorAction;
  publish();
}

void VoiceModel::layoutChanged() const {
  if (onLayoutChange) onLayoutChange();
}

void VoiceModel::publish() const {
  if (onPublish) onPublish();
}

}  // namespace tolv::app
