/*
 * Renders the settings window page by page. run() settles everything that can stop it first: the
 * output folder, the tab list and the backdrop. It then builds one SettingsModel with its account,
 * microphone and translation parts replaced, and one window over that model. The requested tabs
 * are selected one after another in this same window, with the main loop run before each capture
 * so the page can catch up. A setup failure returns false before any window exists, while a failed
 * capture only marks the result and the remaining tabs are still drawn.
 */
#include "TolvType/RenderModes/settings_renderer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <QWidget>

#include "Platform/Bundle/bundle.h"
#include "Platform/Scheduling/main_loop_wait.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/CandidatePanel/settings_candidate_previews.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Offline/process_offline_models.h"
#include "TolvType/RenderModes/offscreen_host.h"
#include "TolvType/RenderModes/render_backdrop.h"
#include "TolvType/RenderModes/render_output.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/Settings/Pages/settings_root_view.h"
#include "TolvType/Settings/Window/titled_window.h"
#include "TolvType/Settings/other_windows.h"
#include "TolvType/Settings/settings_model.h"
#include "TolvType/Settings/settings_tab_presentation.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_settings_page.h"
#include "TolvType/Voice/audio_input_devices.h"

namespace tolv::app::SettingsRenderer {
namespace {

constexpr int kWindowWidth = 1000;
constexpr int kDefaultHeight = 720;
// Spent once per tab, so three tabs take a little over a second.
constexpr std::chrono::milliseconds kPageSettling{350};
constexpr int kFileColumn = 28;

void printUnknownTabs(std::ostream& out) {
  out << "✗ 没有可识别的分页名(可用:";
  const char* separator = "";
  for (const auto tab : core::allCases<SettingsTab>()) {
    out << separator << core::rawValue(tab);
    separator = " ";
  }
  out << ")\n";
}

}  // namespace

std::vector<SettingsTab> requestedTabs(std::span<const std::string> names) {
  std::vector<SettingsTab> tabs;
  // Tells "no names" from "no known names". With only options such as "-x" it stays false and
  // every tab is returned; with one unknown name it is true and the list stays empty, which run()
  // reports as an error. An unknown name next to a known one is dropped silently.
  bool named = false;
  for (const auto& name : names) {
    if (name.starts_with("-")) continue;
    named = true;
    if (const auto tab = core::fromRawValue<SettingsTab>(name)) tabs.push_back(*tab);
  }
  if (named) return tabs;
  const auto all = core::allCases<SettingsTab>();
  return {all.begin(), all.end()};
}

int windowHeight(const char* value) {
  if (value == nullptr) return kDefaultHeight;
  const char* end = value + std::strlen(value);
  double points = 0;
  // from_chars ignores the locale and stops at the first character it can't use, so "600px" leaves
  // stop short of end and gives the default. It also accepts "inf" and "nan", hence the test for a
  // finite value.
  const auto [stop, error] = std::from_chars(value, end, points);
  // A height that is no size at all, or none a window can take, is as good
  // as none.
  if (error != std::errc() || stop != end || !std::isfinite(points) || points < 1 || points > QWIDGETSIZE_MAX)
    return kDefaultHeight;
  // The range was checked above, so the conversion to int can't overflow. "899.5" becomes 900.
  return static_cast<int>(std::lround(points));
}

bool run(std::span<const std::string> args, std::ostream& out) {
  const auto argument = renderFolderArgument(args, "用法: TolvType --render-settings <输出目录> [tab…]", out);
  if (!argument) return false;
  const std::filesystem::path& folder = *argument;
  const auto bundle = platform::Bundle::main();
  if (const auto layouts = bundle->resource("layouts"); std::filesystem::is_directory(layouts))
    core::KeyLayoutStore::shared().layoutsDirectory = layouts;
  FontProvider::shared().registerBundledFonts();
  const auto settings = core::ImeSettings::shared();
  core::L10n::apply(settings->uiLanguage());

  // Dropping the first argument is valid only because a folder was returned above, which means
  // there is at least one argument.
  const auto tabs = requestedTabs(args.subspan(1));
  if (tabs.empty()) {
    printUnknownTabs(out);
    return false;
  }
  const auto backdrop = RenderBackdrop::apply(out);
  if (!backdrop) return false;
  out << "界面背景:" << core::rawValue(*backdrop) << '\n';

  // Signed out whatever the user's account is: the pictures show no one's
  // account.
  SettingsModel::Operations operations;
  operations.sessionState = [] { return core::AccountSessionState::signedOut(); };
  operations.microphones = [] {
    std::vector<SettingsModel::MicDevice> devices;
    for (const auto& device : AudioInputDevices::list()) devices.push_back({device.uid, device.name});
    return devices;
  };
  // Without the user's history.
  operations.makeTranslationPage = [](HostedPage::Context context) {
    auto tab = std::make_unique<TranslationSettingsTab>(std::move(context));
    // The history is emptied while the tab is still held by its own type, before it is handed over
    // as a HostedPage.
    tab->model().setHistory({});
    return std::unique_ptr<HostedPage>(std::move(tab));
  };
  // Declared before the window, so it is destroyed after it.
  SettingsModel model(settings, std::move(operations));
  model.reload();
  CandidatePreviews::provide(settingsCandidatePreviews());
  // The offline languages as this build sees them; nothing opens.
  OtherWindows::provide({.offlineModels = &processOfflineModels()});

  const char* dark = std::getenv("TOLV_RENDER_DARK");
  // Only the exact value "1" gives the dark appearance; "true" or an empty value gives the light
  // one.
  const bool isDark = dark != nullptr && std::string_view(dark) == "1";
  TitledWindow window;
  window.setPalette(
      ZaRI::appearancePalette(isDark ? core::AppearanceMode::dark : core::AppearanceMode::light));
  window.setContent(new SettingsRootView(model, PagesEnvironment::process()));
  window.resize(kWindowWidth, windowHeight(std::getenv("TOLV_RENDER_HEIGHT")));
  window.move(-10000, -10000);
  // Both attributes have to be set before show(), which still makes Qt treat the window as visible
  // and lay it out.
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.setAttribute(Qt::WA_ShowWithoutActivating);
  window.show();

  bool ok = true;
  for (const auto tab : tabs) {
    model.setSelectedTab(tab);
    // The order matters: the selection first, then time for timers and queued events, then the
    // layouts still pending, and only then the picture.
    platform::runMainLoopFor(kPageSettling);
    layOutPending();
    const std::string file = "settings_" + std::string(core::rawValue(tab)) + ".png";
    if (!captureView(window, folder / file, out)) {
      ok = false;
      continue;
    }
    out << renderedLine(file, kFileColumn, window.size(), core::L10n::t(settingsTabTitleKey(tab))) << '\n';
  }
  printRenderFolder(out, folder);
  window.hide();
  return ok;
}

}  // namespace tolv::app::SettingsRenderer
