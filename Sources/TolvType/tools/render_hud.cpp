// Renders the small floating displays into PNG files for review:
//
//   tolv_render_hud OUTPUT_FOLDER
//
// writes, in the light and the dark appearance, the hint pill with the
// language, Latin-mode, right-to-left (a Uyghur hint in a right-to-left
// interface), traditional Mongolian and over-long hints, and the voice level
// bars and the reduced-motion microphone on the HUD material, as
// OUTPUT_FOLDER/<kind>-<case>-<appearance>.png.
// Prints one JSON document: for each image its file, kind, case, appearance
// and size, and for the hints where the symbol was drawn ([x, y, width,
// height], y down). Exits with 1 when an image cannot be written. Runs on the
// offscreen Qt platform; the bundle comes from TOLV_BUNDLE or beside the
// program.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "Platform/tool_bundle.h"
#include "Platform/tool_output_folder.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Catalogs/hud_style.h"
#include "TolvType/Fonts/font_provider.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/Hud/hud_material.h"
#include "TolvType/Hud/language_hint_pill.h"
#include "TolvType/Hud/voice_waveform.h"
#include "TolvType/Settings/ZaRI/appearance_palette.h"

namespace {

using namespace tolv;

struct Hint {
  const char* name;
  std::string text;
  std::optional<QString> symbol;
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

// The voice HUD's body: the level bars (or the microphone) on the material.
class VoiceHud final : public QWidget {
 public:
  explicit VoiceHud(std::optional<bool> reducedMotion) {
    setAttribute(Qt::WA_TranslucentBackground);
    const auto& recording = core::HudStyle::shared().recording;
    resize(static_cast<int>(recording.waveformWidth + 2 * recording.inset),
           static_cast<int>(recording.height));
    auto* waveform = new app::VoiceWaveform(
        {0.1, 0.4, 0.8, 1, 0.6, 0.3, 0.05}, reducedMotion, [] { return false; }, this);
    waveform->setGeometry(static_cast<int>(recording.inset),
                          static_cast<int>((recording.height - recording.waveformHeight) / 2),
                          static_cast<int>(recording.waveformWidth),
                          static_cast<int>(recording.waveformHeight));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    app::paintHudMaterial(painter, *this, QRectF(rect()), core::HudStyle::shared().recording.radius, false);
  }
};

class Renderer {
 public:
  explicit Renderer(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Shows `widget` in the appearance and writes its picture.
  bool write(QWidget& widget, const std::string& kind, const std::string& name, bool dark,
             QJsonObject extra = {}) {
    widget.setPalette(
        app::ZaRI::appearancePalette(dark ? core::AppearanceMode::dark : core::AppearanceMode::light));
    widget.show();
    QApplication::processEvents();
    const QImage image = widget.grab().toImage();
    widget.hide();
    const std::string file = kind + "-" + name + "-" + (dark ? "dark" : "light") + ".png";
    if (!image.save(QString::fromStdString((folder_ / file).string()), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", (folder_ / file).c_str());
      return false;
    }
    extra.insert("file", QString::fromStdString(file));
    extra.insert("kind", QString::fromStdString(kind));
    extra.insert("case", QString::fromStdString(name));
    extra.insert("appearance", dark ? "dark" : "light");
    extra.insert("size", QJsonArray{image.width(), image.height()});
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  if (!platform::installToolBundle(argv[0])) return 1;
  const std::filesystem::path folder(argv[1]);
  if (!tolv::platform::createToolOutputFolder(folder)) return 1;
  app::FontProvider::shared().registerBundledFonts();
  Renderer renderer(folder);
  bool written = true;

  const Hint hints[] = {
      {"language", core::displayName(core::Language::bo), QStringLiteral("globe")},
      {"latin", "English ABC", QStringLiteral("keyboard")},
      {"rtl", "ئۇيغۇرچە", QStringLiteral("globe"), Qt::RightToLeft},
      {"mongolian", "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ", QStringLiteral("globe")},
      {"long", "Full-width letters & digits, and a hint far longer than any pill may grow", std::nullopt},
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
                                 {"direction", hint.direction == Qt::RightToLeft ? "rtl" : "ltr"}});
    }
    for (const auto& [name, reduced] : {std::pair{"bars", false}, std::pair{"microphone", true}}) {
      VoiceHud hud(reduced);
      written &= renderer.write(hud, "voice", name, dark);
    }
  }
  std::printf("%s", QJsonDocument(QJsonObject{{"renders", renderer.renders}}).toJson().constData());
  return written ? 0 : 1;
}
