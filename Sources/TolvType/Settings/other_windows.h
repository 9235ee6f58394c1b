#pragma once

#include <functional>

namespace tolv::app {

// The windows of the program that the settings pages open. The program hands
// them in at start, before the settings window is first used, so that the
// settings window includes none of them; an empty one does nothing (the
// offline renderings and the tests).
struct OtherWindows {
  // Opens the one sign-in window; `onDone` runs after a successful sign-in.
  std::function<void(std::function<void()> onDone)> signIn;
  // Closes the AI panel while it shows, else opens it.
  std::function<void()> toggleAiPanel;
  // Starts or stops voice input as its button does.
  std::function<void()> toggleVoice;
  // Lets the user pick a screen region and recognises its text.
  std::function<void()> captureScreenText;
  // Shows the batch recognition window.
  std::function<void()> openBatchRecognition;

  // The ones handed in last; empty ones before.
  static const OtherWindows& process();
  static void provide(OtherWindows windows);
};

}  // namespace tolv::app
