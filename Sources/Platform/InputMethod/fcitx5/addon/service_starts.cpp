/*
 * Decides from the times of the counted starts whether another start may be made now.
 */
#include "Platform/InputMethod/fcitx5/addon/service_starts.h"

namespace tolv::fcitx5addon {

ServiceStarts::Verdict ServiceStarts::tryStart(Clock::time_point now) {
  if (starting_ && !starts_.empty() && now - starts_.back() < kStartingTime) return Verdict::starting;
  while (!starts_.empty() && now - starts_.front() >= kWindow) starts_.pop_front();
  // A refused attempt is not recorded, so asking again does not lengthen the wait.
  if (starts_.size() >= kMostStarts) return Verdict::tooOften;
  starts_.push_back(now);
  starting_ = true;
  return Verdict::start;
}

}  // namespace tolv::fcitx5addon
