/*
 * Draws the update prompt in six phases, each light and dark, which makes twelve files. run()
 * builds a new model for every picture and capture() puts it into a panel, takes the picture and
 * has texts that don't fit reported. Unlike its stream parameterless interface might suggest,
 * results go to std::cout.
 */
#include "TolvType/RenderModes/update_renderer.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <utility>

#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/RenderModes/offscreen_host.h"
#include "TolvType/RenderModes/render_output.h"
#include "TolvType/Updater/update_prompt_model.h"
#include "TolvType/Updater/update_prompt_view.h"
#include "TolvType/Updater/update_user_driver.h"

namespace tolv::app::UpdateRenderer {
namespace {

namespace fs = std::filesystem;
using Model = UpdatePromptModel;

constexpr const char* kVersion = "1.1.68";
constexpr const char* kNotes = "<ul><li>修复批量识字导入后无法续传</li><li>更新窗口改为产品样式</li></ul>";
constexpr QSize kSize{420, 260};

// The panel and its view live only for this call, so the caller's model outlasts them.
bool capture(Model& model, bool dark, const fs::path& file) {
  PanelChrome chrome(
      "about.appName", PanelSurface::card, [] {}, nullptr, new UpdatePromptView(model));
  // The capture is made first, as an argument, and its result is then passed on together with the
  // file name for the report.
  return reportCutTexts(std::cout, file.filename().string(),
                        captureInOffscreenWindow(chrome, kSize, dark, file));
}

}  // namespace

bool run(std::span<const std::string> args) {
  if (args.empty()) return false;
  const fs::path folder(args.front());
  prepareRenderFolder(folder);
  const std::string notes = UpdateUserDriver::plainNotes(kNotes);
  const std::pair<const char*, Model::Phase> phases[] = {
      {"checking", Model::Checking{}},
      {"found", Model::Found{kVersion, notes}},
      {"downloading", Model::Downloading{std::uint64_t{18'000'000}, std::uint64_t{42'000'000}}},
      {"installing", Model::Installing{}},
      {"uptodate", Model::UpToDate{kVersion}},
      {"failed", Model::Failed{}},
  };
  bool written = true;
  for (const auto& [name, phase] : phases) {
    for (const bool dark : {false, true}) {
      // A new model each time keeps one phase's state from reaching the next picture.
      Model model;
      model.version = kVersion;
      model.setPhase(phase);
      // The found phase gives "update-found.png" and "update-found-dark.png".
      const std::string file = std::string("update-") + name + (dark ? "-dark" : "") + ".png";
      // &= calls capture() even after a failure; with && in its place the remaining pictures would
      // be skipped.
      written &= capture(model, dark, folder / file);
    }
  }
  return written;
}

}  // namespace tolv::app::UpdateRenderer
