// Renders the small floating displays into PNG files for review:
//
//   tolv_render_hud OUTPUT_FOLDER
//
// writes, in the light and the dark appearance, the hint pill with the
// language, Latin-mode, right-to-left (a Uyghur hint in a right-to-left
// interface), traditional Mongolian and over-long hints, as
// OUTPUT_FOLDER/<kind>-<case>-<appearance>.png. The voice panel is drawn by
// `TolvType --render-hud`, the update prompt by `TolvType --render-update`.
// Prints one JSON document: for each image its file, kind, case, appearance
// and size, and for the hints where the symbol was drawn ([x, y, width,
// height], y down). Exits with 1 when an image cannot be written. Runs on the
// offscreen Qt platform; the bundle comes from TOLV_BUNDLE or beside the
// program.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <variant>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Platform/Bundle/tool_output_folder.h"
#include "TolvCore/Base/language.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/Hud/language_hint_pill.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/RenderModes/view_capture.h"

namespace {

using namespace tolv;

struct Hint {
  const char* name;
  std::string text;
  std::optional<app::KitSymbol> symbol;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  // Longer than the widest pill, to show where it is cut.
  bool overflows = false;
};

class Renderer {
 public:
  explicit Renderer(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Shows `widget` in the appearance and writes its picture.
  bool write(QWidget& widget, const std::string& kind, const std::string& name, bool dark,
             QJsonObject extra = {}, app::CutTexts cutTexts = app::CutTexts::refused) {
    widget.setPalette(
        app::ZaRI::appearancePalette(dark ? core::AppearanceMode::dark : core::AppearanceMode::light));
    widget.show();
    QApplication::processEvents();
    const std::string file = kind + "-" + name + "-" + (dark ? "dark" : "light") + ".png";
    const bool written = app::captureView(widget, folder_ / file, std::cerr, cutTexts);
    widget.hide();
    if (!written) {
      std::fprintf(stderr, "cannot write %s\n", (folder_ / file).c_str());
      return false;
    }
    extra.insert("file", QString::fromStdString(file));
    extra.insert("kind", QString::fromStdString(kind));
    extra.insert("case", QString::fromStdString(name));
    extra.insert("appearance", dark ? "dark" : "light");
    extra.insert("size", QJsonArray{widget.width(), widget.height()});
    renders.append(extra);
    return true;
  }

  QJsonArray renders;

 private:
  std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  app::FontProvider::shared().registerBundledFonts();
  Renderer renderer(folder);
  bool written = true;

  const Hint hints[] = {
      {"language", core::displayName(core::Language::bo), app::KitSymbol("globe")},
      {"latin", "English ABC", app::KitSymbol("keyboard")},
      {"rtl", "ئۇيغۇرچە", app::KitSymbol("globe"), Qt::RightToLeft},
      {"mongolian", "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ", app::KitSymbol("globe")},
      {"long", "Full-width letters & digits, and a hint far longer than any pill may grow", std::nullopt,
       Qt::LeftToRight, true},
  };
  for (const bool dark : {false, true}) {
    for (const auto& hint : hints) {
      app::LanguageHintPill pill;
      pill.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
      pill.setLayoutDirection(hint.direction);
      pill.setHint(hint.text, hint.symbol);
      const QSizeF size = app::HintBar::size(pill);
      pill.resize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
      const QRectF box = pill.symbolBox();
      written &= renderer.write(pill, "hint", hint.name, dark,
                                {{"symbol", QJsonArray{box.x(), box.y(), box.width(), box.height()}},
                                 {"direction", hint.direction == Qt::RightToLeft ? "rtl" : "ltr"}},
                                hint.overflows ? app::CutTexts::allowed : app::CutTexts::refused);
    }
  }
  std::printf("%s", QJsonDocument(QJsonObject{{"renders", renderer.renders}}).toJson().constData());
  return written ? 0 : 1;
}
