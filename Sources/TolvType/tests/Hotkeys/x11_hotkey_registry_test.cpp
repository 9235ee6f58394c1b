/*
 * Checks that opening the registry while DISPLAY is unset gives null, and gives the reason when
 * the caller passes a string for it.
 */
#include "TolvType/Hotkeys/x11_hotkey_registry.h"

#include <stdlib.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tolv::app {
namespace {

// Restores an environment variable when it goes.
class ScopedUnset {
 public:
  explicit ScopedUnset(const char* name) : name_(name) {
    // The value is copied before unsetenv, because the pointer from getenv need not outlive that
    // change.
    if (const char* value = getenv(name)) saved_ = value;
    unsetenv(name);
  }
  ~ScopedUnset() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(X11HotkeyRegistry, WithoutADisplayThereIsNoRegisterAndTheReasonIsGiven) {
  const ScopedUnset display("DISPLAY");
  std::string error;
  EXPECT_EQ(X11HotkeyRegistry::open(&error), nullptr);
  EXPECT_EQ(error, "no X display");
  EXPECT_EQ(X11HotkeyRegistry::open(), nullptr);
}

}  // namespace
}  // namespace tolv::app
