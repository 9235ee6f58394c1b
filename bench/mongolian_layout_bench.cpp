// The vertical Mongolian layout on Noto Sans Mongolian: building a glyph line
// (what every measured candidate costs; with one character from a fallback
// font too), drawing a built one, and breaking a paragraph into columns with
// glyph-line measuring. Runs on the offscreen platform unless QT_QPA_PLATFORM
// says otherwise.
#include <stdlib.h>

#include <string>

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "TolvCore/Layout/mongolian_glyph_line.h"
#include "TolvCore/Layout/mongolian_word_layout.h"

namespace {

using tolv::core::MongolianGlyphLine;

const std::string kWord = "\u182E\u1823\u1829\u182D\u1823\u182F";
const std::string kSentence =
    "\u182E\u1823\u1829\u182D\u1823\u182F \u182A\u1822\u1834\u1822\u182D \u1822 "
    "\u1833\u1821\u182D\u1821\u1837\u1821 "
    "\u1821\u1834\u1821 \u1833\u1823\u1823\u1830\u202F\u1822 \u182A\u1822\u1834\u1822\u1835\u1826\u180B "
    "\u182E\u1825\u1837 \u1822 \u1835\u1821\u182D\u1826\u1828";

QFont mongolianFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans Mongolian")});
  font.setPointSizeF(18);
  return font;
}

void BuildWordLine(benchmark::State& state) {
  const QFont font = mongolianFont();
  for (auto _ : state) benchmark::DoNotOptimize(MongolianGlyphLine(kWord, font, Qt::black).width());
}
BENCHMARK(BuildWordLine);

void BuildSentenceLine(benchmark::State& state) {
  const QFont font = mongolianFont();
  for (auto _ : state) benchmark::DoNotOptimize(MongolianGlyphLine(kSentence, font, Qt::black).width());
}
BENCHMARK(BuildSentenceLine);

// One character the Mongolian font lacks sends the line to the system's
// fallback fonts, which only the first line should have to search.
void BuildSentenceLineWithIdeograph(benchmark::State& state) {
  const QFont font = mongolianFont();
  const std::string sentence = kSentence + " \u4E2D";
  for (auto _ : state) benchmark::DoNotOptimize(MongolianGlyphLine(sentence, font, Qt::black).width());
}
BENCHMARK(BuildSentenceLineWithIdeograph);

void DrawSentenceLine(benchmark::State& state) {
  const MongolianGlyphLine line(kSentence, mongolianFont(), Qt::black);
  QImage image(static_cast<int>(line.width()) + 8, 40, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.translate(4, 30);
  for (auto _ : state) line.draw(painter);
}
BENCHMARK(DrawSentenceLine);

void BreakParagraphIntoColumns(benchmark::State& state) {
  const QFont font = mongolianFont();
  std::string paragraph;
  for (int i = 0; i < 4; ++i) paragraph += kSentence + " ";
  const auto measure = [&font](std::string_view text) {
    return static_cast<double>(MongolianGlyphLine(text, font, Qt::black).width());
  };
  for (auto _ : state) {
    benchmark::DoNotOptimize(tolv::core::MongolianWordLayout::columns(paragraph, 240, measure));
  }
}
BENCHMARK(BreakParagraphIntoColumns);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
