#include "TolvType/Kit/kit_symbols.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_symbol.h"

namespace tolv::app {
namespace {

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
         std::abs(a.blue() - b.blue()) <= 3;
}

QImage drawn(KitSymbol symbol, const QRectF& box, const QColor& color) {
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintKitSymbol(painter, symbol, box, color);
  painter.end();
  return image;
}

// Each symbol the views name is drawn by the kit itself: visible, in the one
// colour asked for, inside its box, and unlike every other symbol.
TEST(KitSymbols, DrawEachSymbolInTheColourAskedForInsideItsBox) {
  const QColor ink(0x2E, 0x6B, 0xE6);
  const QRectF box(8, 8, 48, 48);
  std::vector<QImage> images;
  for (const std::string_view name : KitSymbol::kNames) {
    SCOPED_TRACE(std::string(name));
    const auto symbol = KitSymbol::named(name);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->name(), name);
    const QImage image = drawn(*symbol, box, ink);
    int solid = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel.alpha() == 0) continue;
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(QPointF(x, y))) << x << "," << y;
        if (pixel.alpha() < 128) continue;
        EXPECT_TRUE(near(pixel, ink)) << x << "," << y;
        if (pixel.alpha() == 255) ++solid;
      }
    }
    EXPECT_GT(solid, 40);
    for (const QImage& other : images) EXPECT_NE(image, other);
    images.push_back(image);
  }
  EXPECT_EQ(images.size(), 51u);
}

// Names read at run time find their symbol or none; a name written in the
// code is checked by the compiler (the test TolvType.KitSymbols.RefuseUnknownNames).
TEST(KitSymbols, NamesReadAtRunTimeFindTheirSymbolOrNone) {
  EXPECT_EQ(KitSymbol::named("globe"), KitSymbol("globe"));
  EXPECT_NE(KitSymbol::named("globe"), KitSymbol("sun.max"));
  for (const std::string_view name : {"emblem-default", "", "Globe", "globe ", "doc.on.clipboard"}) {
    EXPECT_EQ(KitSymbol::named(name), std::nullopt) << name;
  }
}

// A symbol too small to draw draws nothing at all.
TEST(KitSymbols, AnEmptyBoxDrawsNothing) {
  QImage blank(64, 64, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  EXPECT_EQ(drawn("globe", QRectF(8, 8, 0, 48), Qt::black), blank);
}

// A row's icon is a kit symbol in the theme's primary text colour, drawn on
// any platform (the tests' offscreen one has no icon theme), and hidden from
// assistive technologies beside the row's title.
TEST(KitSymbols, RowIconsAreKitSymbolsInThePrimaryTextColour) {
  core::testing::installBuildBundle();
  WeRow row("Sync phrases", {.icon = KitSymbol("text.badge.star")});
  row.resize(300, 50);
  row.show();
  QApplication::processEvents();
  ASSERT_NE(row.icon(), nullptr);
  EXPECT_EQ(row.icon()->symbol(), KitSymbol("text.badge.star"));
  EXPECT_TRUE(row.icon()->isAccessibleHidden());
  const QColor ink = resolved(kitPalette().textPrimary, row);
  EXPECT_EQ(row.icon()->inkColor(), ink);
  const QImage image = row.grab().toImage();
  const QRect column = row.icon()->geometry();
  EXPECT_EQ(column.width(), 22);
  int inked = 0;
  for (int y = column.top(); y <= column.bottom(); ++y) {
    for (int x = column.left(); x <= column.right(); ++x) inked += near(image.pixelColor(x, y), ink) ? 1 : 0;
  }
  EXPECT_GT(inked, 5);
}

}  // namespace
}  // namespace tolv::app
