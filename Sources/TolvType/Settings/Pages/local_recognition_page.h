#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "Platform/Desktop/screen_capture.h"
#include "TolvType/Kit/we_binding.h"
#include "TolvType/Settings/Pages/batch_files_opener.h"

class QMimeData;

namespace tolv::core {
class OcrProvider;
}  // namespace tolv::core

namespace tolv::app {

class OfflineModelManager;
class SettingsModel;

// The page of on-device text recognition ("Offline OCR"): a drop zone and a
// file chooser that hand images and PDFs to batch recognition, a screen
// capture whose recognised text shows right on the page, the local switch,
// the capture language, the Tibetan dialect and the offline languages. What
// it captures and reads lives only as long as the page.
class OfflineAiPage final : public QWidget {
 public:
  // What the page reaches outside the model.
  struct Services {
    // The interactive capture tool; the desktop's when empty.
    platform::ScreenCapture::Command captureCommand = {};
    // Recognises a JPEG in an input language; the program's text
    // recognition when null, and without either a capture ends with
    // nothing.
    core::OcrProvider* ocr = nullptr;
    // Whether the on-device OCR model of an input language is installed;
    // the offline model store's answer when empty.
    std::function<bool(std::string_view language)> modelInstalled = {};
    // How dropped and chosen files reach batch recognition; an empty
    // `openInBatch` adds them to the batch window's job and shows it
    // through the program's opener.
    BatchFilesOpener::Environment batchFiles = {};
    // The offline languages' status; the program's when null.
    OfflineModelManager* manager = nullptr;
    // Replaces what the clipboard holds with a plain text; the desktop's
    // clipboard when empty.
    std::function<void(const std::string&)> copy = {};
  };

  // The screen capture and its outcome.
  struct Capture {
    // The language the user picked; empty until then.
    std::string language;
    bool capturing = false;
    std::string result;
    std::string error;
    bool copied = false;
  };

  OfflineAiPage(SettingsModel& model, Services services, QWidget* parent = nullptr);
  // With the program's own services.
  explicit OfflineAiPage(SettingsModel& model, QWidget* parent = nullptr);

  // The downloadable languages whose on-device model is installed, in order.
  std::vector<std::string> localCaptureLanguages() const;
  // The languages the capture offers: the local ones, or every downloadable
  // one while none is installed.
  std::vector<std::string> offeredCaptureLanguages() const;
  // The picked language while it is offered, else the first offered one,
  // else "mvf".
  std::string effectiveCaptureLanguage() const;

  const Capture& capture() const { return capture_->value(); }
  void setCaptureLanguage(std::string language);

  // Shows the file chooser without waiting; the chosen files go to batch
  // recognition.
  void pickBatchFiles();
  // Takes a drop of files for batch recognition; false, opening nothing,
  // when it holds no file address.
  bool handleDrop(const QMimeData& drop);
  // Keeps the files of a supported type and opens them in batch
  // recognition, after a sign-in when the session will not do.
  void openBatchFiles(const std::vector<std::filesystem::path>& files);
  // Lets the user capture a region and recognises it in the capture
  // language; does nothing while a capture runs.
  void startScreenshotCapture();

 private:
  void update(const std::function<void(Capture&)>& change);
  void captured(const std::filesystem::path& image, int exitStatus, const std::string& language);
  QWidget* captureCard();
  QWidget* captureControl();
  QWidget* resultBlock();

  SettingsModel& model_;
  Services services_;
  std::shared_ptr<WeState<Capture>> capture_ = std::make_shared<WeState<Capture>>();
};

}  // namespace tolv::app
