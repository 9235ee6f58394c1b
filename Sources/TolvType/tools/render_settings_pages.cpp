// Renders the settings window's shell with each of its own pages into PNG
// files for review:
//
//   tolv_render_settings_pages OUTPUT_FOLDER
//
// writes settings-<tab>-<look>.png for the tabs welcome, input, languages,
// voice, phrasesClip, wordPacks, hotkeys, account, offlineAi and about in the
// looks light, dark and rtl (light, with the
// Uyghur interface, right to left), and the Input page's two sheets
// (settings-sheet-latinApps.png, settings-sheet-zhFuzzy.png), and prints the
// size of each image. The model works over the settings of the current user
// with no account, no packs and no network. Runs on any Qt platform, the
// offscreen one included; the bundle comes from TOLV_BUNDLE, from around the
// program or, run from the build tree, from that build (status 1 without
// one).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include "Platform/bundle.h"
#include "Platform/tool_bundle.h"
#include "Platform/tool_output_folder.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Fonts/font_provider.h"
#include "TolvType/Settings/Pages/input_page.h"
#include "TolvType/Settings/Pages/settings_root_view.h"
#include "TolvType/Settings/ZaRI/appearance_palette.h"
#include "TolvType/Settings/settings_model.h"

namespace {

using namespace tolv::app;
namespace core = tolv::core;

constexpr int kWidth = 1000;
constexpr int kHeight = 720;

// Lets animations (sheets come in over 0.14 s) and queued work finish.
void settle() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

PagesEnvironment offline() {
  return {.installFonts = [](SettingsModel&) { return std::string(); },
          .openURL = [](const std::string&) {},
          .openInputSourceSettings = [] {}};
}

bool render(const std::filesystem::path& file, SettingsModel& model, core::AppearanceMode look,
            const std::function<void(SettingsRootView&)>& arrange = {}) {
  SettingsRootView root(model, offline());
  root.setPalette(ZaRI::appearancePalette(look));
  root.resize(kWidth, kHeight);
  root.show();
  if (arrange) arrange(root);
  settle();
  QImage image(root.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  root.render(&image);
  std::printf("%s\t%dx%d\n", file.filename().c_str(), image.width(), image.height());
  return image.save(QString::fromStdString(file.string()), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  if (!tolv::platform::installToolBundle(argv[0])) return 1;
  const std::filesystem::path folder(argv[1]);
  if (!tolv::platform::createToolOutputFolder(folder)) return 1;
  FontProvider::shared().registerBundledFonts();
  core::KeyLayoutStore::shared().layoutsDirectory = tolv::platform::Bundle::main()->resource("layouts");

  SettingsModel model(core::ImeSettings::shared(),
                      {.refreshEnvironment = [](SettingsModel&) {},
                       .sessionState = [] { return core::AccountSessionState::signedOut(); },
                       .fetchProfile = [](SettingsModel::ProfileCompletion) {},
                       .retrySessionRead = [] {},
                       .refreshAccountState = [](SettingsModel&) {}});
  model.reload();
  core::L10n::apply(core::UiLanguage::zh);
  bool written = true;
  const SettingsTab tabs[] = {SettingsTab::welcome,   SettingsTab::input,       SettingsTab::languages,
                              SettingsTab::voice,     SettingsTab::phrasesClip, SettingsTab::wordPacks,
                              SettingsTab::hotkeys,   SettingsTab::account,     SettingsTab::offlineAi,
                              SettingsTab::about};
  const std::pair<const char*, core::AppearanceMode> looks[] = {{"light", core::AppearanceMode::light},
                                                                {"dark", core::AppearanceMode::dark},
                                                                {"rtl", core::AppearanceMode::light}};
  for (const auto& [look, mode] : looks) {
    core::L10n::apply(std::string(look) == "rtl" ? core::UiLanguage::ug : core::UiLanguage::zh);
    for (const SettingsTab tab : tabs) {
      model.setSelectedTab(tab);
      const std::string name = "settings-" + std::string(core::rawValue(tab)) + "-" + look + ".png";
      written = written && render(folder / name, model, mode);
    }
  }
  core::L10n::apply(core::UiLanguage::zh);
  model.setSelectedTab(SettingsTab::input);
  const auto present = [](bool latinApps) {
    return [latinApps](SettingsRootView& root) {
      auto& page = static_cast<InputPage&>(*root.page());
      (latinApps ? page.latinAppsSheet() : page.zhFuzzySheet()).set(true);
    };
  };
  written =
      written &&
      render(folder / "settings-sheet-latinApps.png", model, core::AppearanceMode::light, present(true)) &&
      render(folder / "settings-sheet-zhFuzzy.png", model, core::AppearanceMode::light, present(false));
  if (!written) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
