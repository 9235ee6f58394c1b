// Renders the phrase, clipboard and emoji panels into PNG files for review:
//
//   tolv_render_tool_panels OUTPUT_FOLDER
//
// writes tool-panel-<panel>-<look>.png for the panels phrases, clipboard and
// emoji in the light and the dark appearance (shown again while visible, as
// after a switch of the appearance), as the user's own stores fill them, and
// prints the size of each image. No
// client is attached, so nothing is delivered. Runs on any Qt platform, the
// offscreen one included; the bundle comes from TOLV_BUNDLE, from around the
// program or, run from the build tree, from that build (status 1 without
// one).
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include <QApplication>
#include <QImage>

#include "Platform/tool_bundle.h"
#include "Platform/tool_output_folder.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Fonts/font_provider.h"
#include "TolvType/Panels/clipboard_panel.h"
#include "TolvType/Panels/emoji_panel.h"
#include "TolvType/Panels/panel_chrome_panel.h"
#include "TolvType/Panels/phrase_panel.h"

namespace {

using namespace tolv::app;
using tolv::core::AppearanceMode;

bool render(const std::filesystem::path& file, NonActivatingToolPanel& panel, AppearanceMode look) {
  tolv::core::ImeSettings::shared()->set(tolv::core::SettingsKey::appearance, look);
  panel.show();
  // A panel shown again rebuilds its content on later turns of the queue.
  for (int turn = 0; turn < 5; ++turn) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  auto* window = panel.window();
  QImage image(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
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
  tolv::core::L10n::apply(tolv::core::UiLanguage::en);

  const std::pair<const char*, NonActivatingToolPanel*> panels[] = {
      {"phrases", &PhrasePanel::shared()},
      {"clipboard", &ClipboardPanel::shared()},
      {"emoji", &EmojiPanel::shared()},
  };
  bool written = true;
  for (const auto& [name, panel] : panels) {
    for (const auto& [look, mode] :
         {std::pair{"light", AppearanceMode::light}, {"dark", AppearanceMode::dark}}) {
      const std::string file = std::string("tool-panel-") + name + "-" + look + ".png";
      written = written && render(folder / file, *panel, mode);
    }
    panel->hide();
  }
  if (!written) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
