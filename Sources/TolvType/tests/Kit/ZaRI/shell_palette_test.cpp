/*
 * Checks the colours of the app's shell: a theme gives a palette of colour pairs, and an
 * appearance picks the light or the dark half of a pair. The values are read straight from the
 * palette functions, without a window.
 */
#include "TolvType/Kit/ZaRI/shell_palette.h"

#include <gtest/gtest.h>

#include <QPalette>

namespace tolv::app::ZaRI {
namespace {

using core::AppTheme;

// Written out by hand, so a colour added to the palette escapes the opacity check until it is
// listed here too.
std::vector<DynamicColor> fields(const ShellPalette& p) {
  return {p.accent,   p.accentPressed, p.accentFg,      p.sidebarBG,    p.contentBG, p.cardBG,
          p.hairline, p.textPrimary,   p.textSecondary, p.buttonBorder, p.chipBG,    p.track};
}

TEST(ShellPalette, ResolvesEachColourForTheAppearance) {
  const auto accent = palette(AppTheme::minimal).accent;
  EXPECT_EQ(accent.resolved(Appearance::aqua), QColor(0x2E, 0x6B, 0xE6));
  EXPECT_EQ(accent.resolved(Appearance::darkAqua), QColor(0x5B, 0x8D, 0xEF));
  // An appearance that matches neither resolves to the light value.
  EXPECT_EQ(accent.resolved(std::nullopt), QColor(0x2E, 0x6B, 0xE6));
}

TEST(ShellPalette, ThemesDifferAndEveryColourIsOpaque) {
  struct Case {
    AppTheme theme;
    QRgb accentLight;
    QRgb trackDark;
  };
  const Case cases[] = {
      {AppTheme::minimal, 0x2E6BE6, 0x3A3E47},
      {AppTheme::paper, 0xB84A3A, 0x4C463D},
      {AppTheme::indigo, 0x3E5C8F, 0x3A4150},
      {AppTheme::pine, 0x3F6B54, 0x3A453D},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(core::rawValue(c.theme)));
    const auto shell = palette(c.theme);
    // QColor::rgb() sets the top byte to 0xFF, so 0xFF2E6BE6 has to be masked down to 0x2E6BE6
    // before it can equal the table's value.
    EXPECT_EQ(shell.accent.light().rgb() & 0xFFFFFF, c.accentLight);
    EXPECT_EQ(shell.track.dark().rgb() & 0xFFFFFF, c.trackDark);
    for (const auto& colour : fields(shell)) {
      EXPECT_EQ(colour.light().alpha(), 255);
      EXPECT_EQ(colour.dark().alpha(), 255);
      EXPECT_EQ(colour.light().spec(), QColor::Rgb);
    }
  }
  // Only paper's dark border and track differ.
  EXPECT_EQ(palette(AppTheme::minimal).buttonBorder.dark(), palette(AppTheme::minimal).track.dark());
  EXPECT_NE(palette(AppTheme::paper).buttonBorder.dark(), palette(AppTheme::paper).track.dark());
}

TEST(ShellPalette, TellsTheAppearanceOfAPalette) {
  // QPalette derives its other colours from this one button colour, so a single grey makes a whole
  // light palette.
  QPalette light(QColor(0xF0, 0xF0, 0xF0));
  QPalette dark(QColor(0x20, 0x20, 0x20));
  EXPECT_EQ(appearanceOf(light), Appearance::aqua);
  EXPECT_EQ(appearanceOf(dark), Appearance::darkAqua);
}

TEST(ShellPalette, SidebarHoverIsATranslucentShade) {
  const auto& hover = sidebarHover();
  EXPECT_EQ(&hover, &sidebarHover());
  EXPECT_EQ(hover.light().rgb() & 0xFFFFFF, 0x000000u);
  // The tolerance is about half an 8-bit alpha step: 11/255 is 0.0431 and still passes.
  EXPECT_NEAR(hover.light().alphaF(), 0.045, 0.002);
  EXPECT_EQ(hover.dark().rgb() & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NEAR(hover.dark().alphaF(), 0.06, 0.002);
}

}  // namespace
}  // namespace tolv::app::ZaRI
