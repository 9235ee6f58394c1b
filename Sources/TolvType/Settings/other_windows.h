#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace tolv::core {
class OcrProvider;
}  // namespace tolv::core

namespace tolv::app {

class OfflineModelManager;

// The windows of the program that the settings pages open, and the services
// of theirs the pages use. The program hands them in at start, before the
// settings window is first used, so that the settings window includes none
// of them; an empty one does nothing (the offline renderings and the tests).
struct OtherWindows {
  // Opens the one sign-in window; `onDone` runs after a successful sign-in.
  std::function<void(std::function<void()> onDone)> signIn{};
  // Closes the AI panel while it shows, else opens it.
  std::function<void()> toggleAiPanel{};
  // Starts or stops voice input as its button does.
  std::function<void()> toggleVoice{};
  // Lets the user pick a screen region and recognises its text.
  std::function<void()> captureScreenText{};
  // Shows the batch recognition window.
  std::function<void()> openBatchRecognition{};
  // Adds the files to the batch recognition window's job and shows it.
  std::function<void(std::vector<std::filesystem::path> files)> addToBatchRecognition{};
  // The program's text recognition, on the device or through the service.
  std::function<core::OcrProvider&()> textRecognition{};
  // The process's offline model status; none: the offline languages show
  // over the default store without device recognition.
  OfflineModelManager* offlineModels = nullptr;
  // Whether the desktop lists one of TolvType's input sources as enabled;
  // none when it cannot tell.
  std::function<std::optional<bool>()> ownSourceEnabled{};

  // The ones handed in last; empty ones before.
  static const OtherWindows& process();
  static void provide(OtherWindows windows);
};

}  // namespace tolv::app
