#pragma once

#include <cstdint>
#include <optional>

#include <QColor>

#include "TolvCore/Settings/settings_enumerations.h"

class QPalette;

namespace tolv::app::ZaRI {

// The two appearances every colour of the kit has a value for.
enum class Appearance { aqua, darkAqua };

// The appearance a palette shows: dark when its window colour is dark.
Appearance appearanceOf(const QPalette& palette);

// A colour with a light and a dark value, resolved each time it is drawn, so
// that a change of appearance shows without rebuilding anything.
class DynamicColor {
 public:
  DynamicColor(QColor light, QColor dark) : light_(light), dark_(dark) {}

  // The value for an appearance whose best match among the two is `match`;
  // the light one when there is no match.
  QColor resolved(std::optional<Appearance> match) const {
    return match == Appearance::darkAqua ? dark_ : light_;
  }
  QColor light() const { return light_; }
  QColor dark() const { return dark_; }

 private:
  QColor light_;
  QColor dark_;
};

DynamicColor dynamic(QColor light, QColor dark);

// The twelve colours of one app theme; every one is opaque.
struct ShellPalette {
  DynamicColor accent;         // switched-on tracks, ticked boxes, selection, primary buttons, focus
  DynamicColor accentPressed;  // the accent while a control is pressed
  DynamicColor accentFg;       // text and symbols on an accent fill
  DynamicColor sidebarBG;      // the settings window's sidebar
  DynamicColor contentBG;      // the background of a page
  DynamicColor cardBG;         // cards, fields, menus and sheets
  DynamicColor hairline;       // dividers and thin outlines
  DynamicColor textPrimary;    // normal text
  DynamicColor textSecondary;  // captions, group labels, hints
  DynamicColor buttonBorder;   // outlines of buttons, fields and check boxes
  DynamicColor chipBG;         // chips, key caps, unchecked boxes, segment backgrounds
  DynamicColor track;          // switch tracks when off, sliders, progress bars
};

// The palette of a theme, made anew on every call (the kit reads the theme
// setting each time it draws and never caches colours).
ShellPalette palette(core::AppTheme theme);

// The fill of a hovered, unselected sidebar entry or history row: black at
// 4.5 % in light appearances, white at 6 % in dark ones. Made once.
const DynamicColor& sidebarHover();

}  // namespace tolv::app::ZaRI
