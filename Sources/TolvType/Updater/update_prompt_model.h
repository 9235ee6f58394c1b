#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace tolv::app {

// What the update prompt shows, and what its two buttons do. The view
// redraws when the phase changes. Main thread only.
class UpdatePromptModel {
 public:
  struct Checking {};  // a check the user asked for is running (also the start)
  struct Found {       // an update is offered
    std::string version;
    std::string notes;  // plain text
  };
  struct UpToDate {
    std::string version;  // the running one
  };
  struct Downloading {
    std::uint64_t received = 0;
    std::uint64_t expected = 0;
  };
  struct Extracting {
    double progress = 0;  // 0…1
  };
  struct Installing {};
  struct Failed {};
  using Phase = std::variant<Checking, Found, UpToDate, Downloading, Extracting, Installing, Failed>;

  const Phase& phase() const { return phase_; }
  void setPhase(Phase phase) {
    phase_ = std::move(phase);
    if (phaseChanged) phaseChanged();
  }

  // The display version of the update being handled.
  std::string version;
  std::function<void()> onPrimary = [] {};
  // Also the window's close button.
  std::function<void()> onSecondary = [] {};
  // Run the buttons' actions. A copy runs, since an action may replace the
  // actions while it runs.
  void primary() const {
    const auto action = onPrimary;
    action();
  }
  void secondary() const {
    const auto action = onSecondary;
    action();
  }

  // Set by the view.
  std::function<void()> phaseChanged;

 private:
  Phase phase_ = Checking{};
};

}  // namespace tolv::app
