// Renders the translation window into PNG files for review:
//
//   tolv_render_translate_window OUTPUT_FOLDER
//
// writes a text translation with its result and recent translations in the
// light and the dark appearance (translate-window-light.png,
// translate-window-dark.png), a recognised picture in image mode
// (translate-window-image.png), the first of three pages of a PDF
// recognised and translated (translate-window-pdf.png), voice mode after a
// failed translation
// offering a retry (translate-window-voice.png), and the window in the
// Uyghur interface, laid out right to left, with a translation into
// traditional Mongolian shown in columns (translate-window-rtl.png), and
// prints the size of each image. The services are played by the tool itself
// and no client is attached; nothing reaches the service and the settings
// and the history are the tool's own. Runs on any Qt platform, the offscreen
// one included; the bundle comes from TOLV_BUNDLE, from around the program
// or, run from the build tree, from that build (status 1 without one).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include "Platform/Bundle/tool_output_folder.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view.h"
#include "TolvType/Translate/translate_window.h"
#include "TolvType/Updater/updater_controller.h"

namespace {

using namespace tolv::app;
using tolv::core::AccountSessionState;
using tolv::core::AiError;
using tolv::core::AiSource;
using Mode = TranslateModel::Mode;

// The translation service's answer for a text and a target.
using Reply =
    std::function<tolv::core::Result<std::string, AiError>(const std::string& text, const std::string& to)>;

tolv::core::Result<std::string, AiError> fluent(const std::string& text, const std::string& to) {
  if (to == "mvf") return std::string("ᠡᠨᠡᠳᠦᠷ ᠤᠳᠠᠭ᠎ᠠ ᠰᠠᠶᠢᠬᠠᠨ ᠪᠠᠶᠢᠨ᠎ᠠ");
  if (text == "Good morning") return std::string("早上好");
  return std::string("今天天气很好，我们去公园散步吧。");
}

// A picture with a line of text on it, as a screenshot would be.
QImage picture() {
  QImage image(360, 140, QImage::Format_RGB32);
  image.fill(QColor(250, 246, 236));
  QPainter painter(&image);
  painter.setPen(QColor(40, 40, 40));
  QFont font = painter.font();
  font.setPixelSize(26);
  painter.setFont(font);
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Open every day\n9:00 – 18:00"));
  return image;
}

// What a rendering does with the model; `settle` lets the replies that are
// due arrive.
using Arrange = std::function<void(TranslateModel& model, const std::function<void()>& settle)>;

// The window after `arrange` has played with its model, drawn on a
// transparent background as the window shows it, one pixel per point.
bool render(const std::filesystem::path& file, const std::filesystem::path& scratch,
            tolv::core::AppearanceMode appearance, const Reply& reply, const Arrange& arrange) {
  tolv::platform::ManualScheduler queue;
  tolv::platform::NotificationCenter center;
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  auto settings = std::make_shared<tolv::core::ImeSettings>(
      tolv::platform::UserDefaults::atFile(scratch / "defaults.ini"), false, &center);
  settings->set(tolv::core::SettingsKey::appearance, appearance);
  TranslateModel::Environment environment{
      .mainQueue = &queue,
      .center = &center,
      .settings = settings,
      .historyFile = scratch / "translate_history.json",
      .captureCommand = {"/bin/false"},
      .translate = [&reply](
                       std::string text, std::string, std::string to,
                       TranslateModel::SourcedCompletion done) { done(reply(text, to), AiSource::cloud); },
      .ocr =
          [](std::string, std::string, TranslateModel::SourcedCompletion done) {
            done(std::string("Open every day 9:00 – 18:00"), AiSource::local);
          },
      // No dictation is rendered.
      .documentOcr =
          [](std::string, std::string, std::string, TranslateModel::SourcedCompletion done) {
            done(std::string("Open every day 9:00 – 18:00"), AiSource::local);
          },
      .startAsr = {},
  };
  auto model = std::make_unique<TranslateModel>([] { return AccountSessionState::signedOut(); },
                                                std::move(environment));
  TranslateWindow window(
      std::move(model),
      {.settings = settings,
       .rememberFrontmostApp = [] {},
       .captureClient = [] { return std::optional<TranslateWindow::CapturedClient>(); },
       .setActivationPolicy = [](ActivationPolicy) {},
       .makeContent = [](TranslateModel& shown) { return new TranslateView(shown, true); }});
  window.show();
  arrange(window.model(), [&queue] { queue.runPending(); });
  queue.runPending();
  QApplication::processEvents();
  auto& chrome = *window.chrome();
  std::printf("%s\t%dx%d\n", file.filename().c_str(), chrome.width(), chrome.height());
  return captureView(chrome, file, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  QTemporaryDir scratchDir;
  if (!scratchDir.isValid()) return 1;
  const std::filesystem::path scratch(scratchDir.path().toStdString());
  FontProvider::shared().registerBundledFonts();

  const auto typed = [](const char* target) {
    return [target](TranslateModel& model, const std::function<void()>& settle) {
      model.setSourceLang("en");
      model.setTargetLang("zh");
      model.setInput("Good morning");
      model.translate();
      settle();
      model.setTargetLang(target);
      model.setInput("The weather is fine today; let us take a walk in the park.");
      model.translate();
    };
  };
  const auto recognised = [](TranslateModel& model, const std::function<void()>&) {
    model.setSourceLang("en");
    model.setTargetLang("zh");
    model.recognize(picture());
  };
  const auto document = [](TranslateModel& model, const std::function<void()>& settle) {
    model.setSourceLang("en");
    model.setTargetLang("zh");
    model.loadPdf = [](const std::filesystem::path& file, const std::filesystem::path&)
        -> tolv::core::Result<std::vector<BatchOcrPage>, BatchOcrDocuments::Failure> {
      std::vector<BatchOcrPage> pages(3);
      for (int index = 0; index < 3; ++index) {
        auto& page = pages[static_cast<std::size_t>(index)];
        page.filename = file.filename().string();
        page.fileSha256 = std::string(64, '0');
        page.index = index;
        page.isPDF = true;
      }
      return pages;
    };
    model.renderPdfPage = [](const BatchOcrPage&)
        -> tolv::core::Result<TranslateModel::RenderedPdfPage, BatchOcrDocuments::Failure> {
      return TranslateModel::RenderedPdfPage{"", picture()};
    };
    model.openPdf("opening-hours.pdf");
    // The document is split and its page drawn off the main thread.
    for (int wait = 0; wait < 2000 && (!model.pdf() || model.recognizing() || model.busy()); ++wait) {
      settle();
      QThread::msleep(5);
    }
  };
  const auto failedSpeech = [](TranslateModel& model, const std::function<void()>&) {
    model.setMode(Mode::voice);
    model.setInput("See you tomorrow at the station");
    model.translate();
  };
  const Reply failing = [](const std::string&,
                           const std::string&) -> tolv::core::Result<std::string, AiError> {
    return AiError{"The service is busy; please try again later", 503, std::nullopt};
  };
  using tolv::core::AppearanceMode;
  tolv::core::L10n::apply(tolv::core::UiLanguage::en);
  bool written =
      render(folder / "translate-window-light.png", scratch, AppearanceMode::light, fluent, typed("zh")) &&
      render(folder / "translate-window-dark.png", scratch, AppearanceMode::dark, fluent, typed("zh")) &&
      render(folder / "translate-window-image.png", scratch, AppearanceMode::light, fluent, recognised) &&
      render(folder / "translate-window-pdf.png", scratch, AppearanceMode::light, fluent, document) &&
      render(folder / "translate-window-voice.png", scratch, AppearanceMode::light, failing, failedSpeech);
  tolv::core::L10n::apply(tolv::core::UiLanguage::ug);
  written = written &&
            render(folder / "translate-window-rtl.png", scratch, AppearanceMode::light, fluent, typed("mvf"));
  if (!written) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
