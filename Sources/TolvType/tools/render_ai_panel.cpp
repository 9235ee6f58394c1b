// Renders the AI panel into PNG files for review:
//
//   tolv_render_ai_panel OUTPUT_FOLDER
//
// writes a translation with its result in the light and the dark appearance
// (ai-panel-light.png, ai-panel-dark.png), the writing actions after a
// failed request offering a retry (ai-panel-writing.png), a translation into
// traditional Mongolian shown in columns (ai-panel-vertical.png), and the
// panel in the Uyghur interface, laid out right to left (ai-panel-rtl.png),
// and prints the size of each image. The services are played by the tool
// itself and no client is attached; nothing reaches the service and the
// settings are the tool's own. Runs on any Qt platform, the offscreen one
// included; the bundle comes from TOLV_BUNDLE, from around the program or,
// run from the build tree, from that build (status 1 without one).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <variant>

#include <QApplication>
#include <QTemporaryDir>

#include "Platform/Bundle/tool_output_folder.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Panels/ai_panel.h"
#include "TolvType/Panels/ai_panel_model.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/Updater/updater_controller.h"

namespace {

using namespace tolv::app;
using tolv::core::AccountSessionState;
using tolv::core::AiError;
using Action = tolv::core::AiAssistant::Action;

// The services' answers: a translation or a rewrite, or a failure.
struct Replies {
  std::function<tolv::core::Result<std::string, AiError>(const std::string& to)> translate;
  tolv::core::Result<std::string, AiError> writing = std::string();
};

// The panel after `arrange` has played with its model, drawn on a
// transparent background as the window shows it.
bool render(const std::filesystem::path& file, const std::filesystem::path& defaults,
            tolv::core::AppearanceMode appearance, const Replies& replies,
            const std::function<void(AiPanelModel&)>& arrange) {
  tolv::platform::ManualScheduler queue;
  tolv::platform::NotificationCenter center;
  auto settings = std::make_shared<tolv::core::ImeSettings>(tolv::platform::UserDefaults::atFile(defaults),
                                                            false, &center);
  settings->set(tolv::core::SettingsKey::appearance, appearance);
  auto model = std::make_unique<AiPanelModel>(
      [] { return AccountSessionState::signedOut(); },
      AiPanelModel::Environment{
          .mainQueue = &queue,
          .center = &center,
          .translate = [&replies](std::string, std::string, std::string to,
                                  AiPanelModel::Completion done) { done(replies.translate(to)); },
          .writing = [&replies](Action, std::string, std::string,
                                AiPanelModel::Completion done) { done(replies.writing); },
          .showSignIn = [](std::function<void()>) {},
      });
  AiPanel panel(std::move(model), {.settings = settings,
                                   .rememberFrontmostApp = [] {},
                                   .selectedText = [](int) { return std::string(); },
                                   .textBeforeCursor = [](int) { return std::string(); },
                                   .makeDestination = [] { return std::shared_ptr<ResultDestination>(); },
                                   .setActivationPolicy = [](ActivationPolicy) {}});
  panel.show();
  arrange(panel.model());
  queue.runPending();
  QApplication::processEvents();
  auto& chrome = *panel.chrome();
  std::printf("%s\t%dx%d\n", file.filename().c_str(), chrome.width(), chrome.height());
  return captureView(chrome, file, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  QTemporaryDir scratch;
  if (!scratch.isValid()) return 1;
  const std::filesystem::path defaults = std::filesystem::path(scratch.path().toStdString()) / "defaults.ini";
  FontProvider::shared().registerBundledFonts();

  Replies replies;
  replies.translate = [](const std::string& to) -> tolv::core::Result<std::string, AiError> {
    if (to == "mvf") return std::string("ᠰᠠᠶᠢᠨ ᠪᠠᠶᠢᠨ᠎ᠠ ᠤᠤ");
    if (to == "ug") return std::string("ياخشىمۇسىز");
    return std::string("今天天气很好，我们去公园散步吧。");
  };
  replies.writing = AiError{"The service is busy; please try again later", 503, std::nullopt};
  const auto translated = [](const char* target) {
    return [target](AiPanelModel& model) {
      model.setInput("The weather is fine today; let us take a walk in the park.");
      model.setTargetLang(target);
      model.run();
    };
  };
  const auto failedWriting = [](AiPanelModel& model) {
    model.setMode(AiPanelModel::Mode::writing);
    model.setSelectedAction(Action::shorten);
    model.setInput("Сайн байна уу, та бүхэнд энэ өдрийн мэнд хүргэе.");
    model.run();
  };
  using tolv::core::AppearanceMode;
  tolv::core::L10n::apply(tolv::core::UiLanguage::en);
  bool written =
      render(folder / "ai-panel-light.png", defaults, AppearanceMode::light, replies, translated("zh")) &&
      render(folder / "ai-panel-dark.png", defaults, AppearanceMode::dark, replies, translated("zh")) &&
      render(folder / "ai-panel-writing.png", defaults, AppearanceMode::light, replies, failedWriting) &&
      render(folder / "ai-panel-vertical.png", defaults, AppearanceMode::light, replies, translated("mvf"));
  tolv::core::L10n::apply(tolv::core::UiLanguage::ug);
  written = written &&
            render(folder / "ai-panel-rtl.png", defaults, AppearanceMode::light, replies, translated("ug"));
  if (!written) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
