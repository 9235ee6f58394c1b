/*
 * Draws the status bar in many states through the one shared StatusBar. expandedShots() lists the
 * pictures as data, and run() asks the bar for a surface for each entry, captures it and prints a
 * line labelled from the same entry. The compact pictures follow in a loop of their own. A picture
 * that fails turns the result to false, but the rest are still drawn.
 */
#include "TolvType/RenderModes/status_bar_renderer.h"

#include <filesystem>
#include <string>
#include <vector>

#include <QWidget>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/RenderModes/render_backdrop.h"
#include "TolvType/RenderModes/render_output.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/StatusBar/status_bar.h"

namespace tolv::app::StatusBarRenderer {
namespace {

using core::Backdrop;
using core::Language;
using State = StatusBar::State;

struct Shot {
  std::string file;
  State state;
  bool dark = false;
  Backdrop backdrop = Backdrop::none;
};

// Only zh gets a suffix. It follows the punctuation setting alone, so a zh state in Latin mode is
// labelled with its punctuation too.
std::string punctuationLabel(const State& state) {
  if (state.language != Language::zh) return "";
  return state.zhPunctChinese ? " ，。" : " ,.";
}

// Gives 6 + 2n pictures for n backdrops. The fixed six use the chosen backdrop; the loop then goes
// through every backdrop, so the chosen one is drawn again for plain zh under a "statusbar_bd_"
// name.
std::vector<Shot> expandedShots(Backdrop chosen) {
  const State zh{Language::zh, false, true};
  std::vector<Shot> shots{
      {"statusbar_zh.png", zh, false, chosen},
      {"statusbar_zh_enpunct.png", {Language::zh, false, false}, false, chosen},
      {"statusbar_zh_latin.png", {Language::zh, true, true}, false, chosen},
      {"statusbar_mvf.png", {Language::mvf, false, true}, false, chosen},
      {"statusbar_ug_dark.png", {Language::ug, false, true}, true, chosen},
      {"statusbar_zh_dark.png", zh, true, chosen},
  };
  for (const Backdrop backdrop : core::allCases<Backdrop>()) {
    const std::string name(core::rawValue(backdrop));
    shots.push_back({"statusbar_bd_" + name + "_light.png", zh, false, backdrop});
    shots.push_back({"statusbar_bd_" + name + "_dark.png", zh, true, backdrop});
  }
  return shots;
}

}  // namespace

bool run(std::span<const std::string> arguments, std::ostream& out) {
  const auto argument = renderFolderArgument(arguments, "用法: TolvType --render-statusbar <输出目录>", out);
  if (!argument) return false;
  const std::filesystem::path& folder = *argument;
  core::L10n::apply(core::ImeSettings::shared()->uiLanguage());
  const auto chosen = RenderBackdrop::apply(out);
  if (!chosen) return false;

  StatusBar& bar = StatusBar::shared();
  bool failed = false;
  for (const Shot& shot : expandedShots(*chosen)) {
    // Each surface is captured before the next preview() call and isn't deleted here.
    QWidget* surface = bar.preview(shot.state, shot.dark, shot.backdrop, true);
    if (surface == nullptr) {
      out << "✗ " << shot.file << " 渲染失败\n";
      failed = true;
      continue;
    }
    if (!captureView(*surface, folder / shot.file, out)) {
      failed = true;
      continue;
    }
    // For "statusbar_zh_dark.png" this gives the mode title, " ，。", a space, the backdrop's raw
    // value and "(深色)".
    const std::string label = StatusBar::modeTitle(shot.state) + punctuationLabel(shot.state) + " " +
                              std::string(core::rawValue(shot.backdrop)) + (shot.dark ? "(深色)" : "");
    out << renderedLine(shot.file, 34, QSizeF(surface->size()), label) << '\n';
  }
  const State zh{Language::zh, false, true};
  // Only the first element names std::pair; the list takes its element type from it, which lets
  // the second be written in plain braces.
  for (const auto& [file, dark] :
       {std::pair{"statusbar_compact_light.png", false}, {"statusbar_compact_dark.png", true}}) {
    QWidget* surface = bar.preview(zh, dark, *chosen, false);
    if (surface == nullptr || !captureView(*surface, folder / file, out)) {
      failed = true;
      continue;
    }
    out << "✓ " << file << "  " << surface->width() << "×" << surface->height() << '\n';
  }
  printRenderFolder(out, folder);
  return !failed;
}

}  // namespace tolv::app::StatusBarRenderer
