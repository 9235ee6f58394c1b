#pragma once

#include <unistd.h>

#include <optional>
#include <set>
#include <vector>

#include "Platform/Desktop/application_focus.h"

namespace tolv::app::testing {

// A desktop whose focus the test sets: activating a process gives it the
// focus unless the test refuses it, and records the request.
class FakeApplicationFocus final : public platform::ApplicationFocus {
 public:
  static constexpr pid_t kEditor = 4101;
  static constexpr pid_t kBrowser = 4102;
  static pid_t ownProcess() { return getpid(); }

  std::optional<pid_t> frontmost() const override { return front; }
  bool activate(pid_t pid) override {
    activations.push_back(pid);
    if (refusesActivation || terminated.contains(pid)) return false;
    front = pid;
    return true;
  }
  bool isTerminated(pid_t pid) const override { return terminated.contains(pid); }

  std::optional<pid_t> front = kEditor;
  bool refusesActivation = false;
  std::set<pid_t> terminated;
  std::vector<pid_t> activations;
};

}  // namespace tolv::app::testing
