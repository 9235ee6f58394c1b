// Draws the script samples of every input language in the font the program
// resolves for it, and a paragraph of traditional Mongolian as vertical
// columns, into PNG files for review:
//
//   tolv_render_scripts OUTPUT_FOLDER
//
// writes OUTPUT_FOLDER/scripts.png and OUTPUT_FOLDER/mongolian_column.png and
// prints one line per language: its code, the resolved family and the sample.
// Runs on any Qt platform, the offscreen one included; the bundle comes from
// TOLV_BUNDLE, from around the program or, run from the build tree, from that
// build, and without one the tool stops with status 1.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "Platform/Bundle/tool_output_folder.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Layout/mongolian_glyph_line.h"
#include "TolvCore/Layout/mongolian_word_layout.h"
#include "TolvType/Kit/ZaRI/font_provider.h"

namespace {

using tolv::core::Language;

struct Sample {
  Language language;
  std::string_view text;
};

constexpr Sample kSamples[] = {
    {Language::bo, "བོད་ཡིག་གི་ཡི་གེ་འབྲི་སྟངས།"},         {Language::mvf, "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ ᠦᠨ ᠦᠰᠦᠭ"},
    {Language::mnCyrl, "Монгол бичгийн үсэг"},     {Language::ug, "ئۇيغۇرچە يېزىق ۋە ھەرپلەر"},
    {Language::kkArab, "قازاق ٴتىلىنىڭ ارىپتەرى"}, {Language::zh, "中文输入法的候选字"},
    {Language::latin, "TolvType, 0123456789"},
};

constexpr std::string_view kParagraph =
    "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ ᠢ ᠳᠡᠭᠡᠷᠡ ᠡᠴᠡ ᠳᠣᠣᠰ\u202Fᠢ ᠪᠢᠴᠢᠵᠦ᠂ ᠮᠥᠷ ᠢ ᠵᠡᠭᠦᠨ ᠡᠴᠡ ᠪᠠᠷᠠᠭᠤᠨ\u202Fᠢ ᠴᠢᠭᠯᠠᠯ ᠢᠶᠠᠷ ᠳᠠᠷᠠᠭᠠᠯᠠᠨ᠎ᠠ᠃\n"
    "ᠬᠣᠶᠠᠷ ᠳᠤᠭᠠᠷ ᠮᠥᠷ";

constexpr qreal kTextSize = 24;
constexpr int kMargin = 16;

QString family(const QFont& font) { return QFontInfo(font).family(); }

bool writeSheet(const std::filesystem::path& file, tolv::app::FontProvider& provider) {
  const QFont labelFont = provider.ctFont(Language::latin, 11);
  constexpr int kRowHeight = 110;
  QImage image(900, kMargin * 2 + kRowHeight * static_cast<int>(std::size(kSamples)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  int top = kMargin;
  for (const auto& sample : kSamples) {
    const QFont font = provider.ctFont(sample.language, kTextSize);
    const QString label =
        QString::fromUtf8(tolv::core::languageCode(sample.language).data()) + "  " + family(font);
    std::printf("%s\t%s\t%s\n", tolv::core::languageCode(sample.language).data(),
                family(font).toUtf8().constData(), std::string(sample.text).c_str());
    painter.setPen(Qt::darkGray);
    painter.setFont(labelFont);
    painter.drawText(kMargin, top + 14, label);
    painter.setPen(Qt::black);
    if (tolv::core::isVertical(sample.language)) {
      // The line as it is laid out, before it is turned into a column (as in
      // mongolian_column.png).
      const tolv::core::MongolianGlyphLine line(sample.text, font, Qt::black);
      painter.save();
      painter.translate(kMargin, top + 20 + QFontMetricsF(font).ascent());
      line.draw(painter);
      painter.restore();
    } else {
      painter.setFont(font);
      const QString text = QString::fromUtf8(sample.text.data(), static_cast<qsizetype>(sample.text.size()));
      const QRectF box(kMargin, top + 20, image.width() - 2 * kMargin, kRowHeight - 24);
      painter.setLayoutDirection(tolv::core::isRTL(sample.language) ? Qt::RightToLeft : Qt::LeftToRight);
      painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeading, text);
    }
    top += kRowHeight;
  }
  return image.save(QString::fromStdString(file.string()), "PNG");
}

bool writeColumns(const std::filesystem::path& file, tolv::app::FontProvider& provider) {
  const QFont font = provider.ctFont(Language::mvf, kTextSize);
  const auto measure = [&font](std::string_view text) {
    return static_cast<double>(tolv::core::MongolianGlyphLine(text, font, Qt::black).width());
  };
  constexpr double kColumnHeight = 320;
  const auto columns = tolv::core::MongolianWordLayout::columns(kParagraph, kColumnHeight, measure);
  const QFontMetricsF metrics(font);
  const qreal columnWidth = std::ceil(metrics.ascent() + metrics.descent()) + 6;
  QImage image(static_cast<int>(2 * kMargin + columnWidth * static_cast<qreal>(columns.size())),
               static_cast<int>(2 * kMargin + kColumnHeight), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QColor(0xDD, 0xDD, 0xDD));
  painter.drawRect(QRectF(kMargin, kMargin, image.width() - 2 * kMargin, kColumnHeight));
  qreal left = kMargin;
  for (const auto& column : columns) {
    const tolv::core::MongolianGlyphLine line(column, font, Qt::black);
    painter.save();
    // Columns run from left to right; each turns its line a quarter turn
    // clockwise, the tops of the letters facing right.
    painter.translate(left + 3 + metrics.descent(), kMargin);
    painter.rotate(90);
    line.draw(painter);
    painter.restore();
    left += columnWidth;
  }
  return image.save(QString::fromStdString(file.string()), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  auto& provider = tolv::app::FontProvider::shared();
  provider.registerBundledFonts();
  if (!writeSheet(folder / "scripts.png", provider) ||
      !writeColumns(folder / "mongolian_column.png", provider)) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
