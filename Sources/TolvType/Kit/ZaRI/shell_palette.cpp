/*
 * Supplies colours as light and dark pairs and decides which side a window shows. palette builds a
 * theme's pairs from hex values through dyn and rgb; appearanceOf reads a QPalette's window colour
 * and yields the Appearance that DynamicColor::resolved takes. The current theme is not stored
 * here.
 */
#include "TolvType/Kit/ZaRI/shell_palette.h"

#include <QPalette>

namespace tolv::app::ZaRI {
namespace {

// 0x2E6BE6 splits into red 46, green 107 and blue 230; bits above the lower 24 are ignored, so the
// colour is opaque.
QColor rgb(std::uint32_t value) {
  return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                         static_cast<int>(value & 0xFF));
}

DynamicColor dyn(std::uint32_t light, std::uint32_t dark) { return dynamic(rgb(light), rgb(dark)); }

}  // namespace

Appearance appearanceOf(const QPalette& palette) {
  // Lightness runs from 0 to 255: a window grey of 127 counts as dark, 128 as light.
  return palette.color(QPalette::Window).lightness() < 128 ? Appearance::darkAqua : Appearance::aqua;
}

DynamicColor dynamic(QColor light, QColor dark) { return DynamicColor(light, dark); }

ShellPalette palette(core::AppTheme theme) {
  switch (theme) {
    case core::AppTheme::minimal:
      // The pairs are positional and must follow ShellPalette's member order; two swapped pairs
      // would still compile.
      return {dyn(0x2E6BE6, 0x5B8DEF), dyn(0x2458C7, 0x799FF2), dyn(0xFFFFFF, 0x0B1B38),
              dyn(0xEEF0F3, 0x1A1C21), dyn(0xF5F6F8, 0x141519), dyn(0xFFFFFF, 0x1F2127),
              dyn(0xEEEFF2, 0x2C2F36), dyn(0x1B1D22, 0xECEDF0), dyn(0x878D98, 0x8B909B),
              dyn(0xE3E5EA, 0x3A3E47), dyn(0xF1F2F5, 0x2A2D34), dyn(0xE6E8EC, 0x3A3E47)};
    case core::AppTheme::paper:
      return {dyn(0xB84A3A, 0xFFB4A8), dyn(0x9C3D2F, 0xE79A8D), dyn(0xFFFBF7, 0x641F16),
              dyn(0xF3EDE3, 0x25211B), dyn(0xF7F2E8, 0x15130F), dyn(0xFFFDF8, 0x1C1914),
              dyn(0xE5DDD1, 0x39332B), dyn(0x20201E, 0xECE5DB), dyn(0x625D55, 0xCFC6B9),
              dyn(0xD8D0C2, 0x4D463D), dyn(0xECE5D9, 0x2F2A23), dyn(0xDFD6C8, 0x4C463D)};
    case core::AppTheme::indigo:
      return {dyn(0x3E5C8F, 0x8FA9D9), dyn(0x344E7A, 0xA5BBE4), dyn(0xFFFFFF, 0x16233C),
              dyn(0xE8EBF2, 0x1A1E26), dyn(0xF0F2F7, 0x14171D), dyn(0xFCFDFF, 0x1F242E),
              dyn(0xE9ECF2, 0x2B313D), dyn(0x1C1F26, 0xE8EAF0), dyn(0x7C8394, 0x8B93A5),
              dyn(0xD9DEE9, 0x3A4150), dyn(0xEAEDF4, 0x292F3B), dyn(0xDEE3EC, 0x3A4150)};
    case core::AppTheme::pine:
      return {dyn(0x3F6B54, 0x94C0A7), dyn(0x355946, 0xA8CDB8), dyn(0xFFFFFF, 0x12291C),
              dyn(0xE9EEEA, 0x1A201C), dyn(0xF0F4F1, 0x151A17), dyn(0xFCFEFC, 0x202823),
              dyn(0xE8EDE9, 0x2C342E), dyn(0x1C211E, 0xE7ECE8), dyn(0x7E8880, 0x8C978F),
              dyn(0xD8E1DA, 0x3A453D), dyn(0xEAF0EB, 0x2A332D), dyn(0xDDE5DF, 0x3A453D)};
  }
  // Reached only by a value that matches no enumerator; the call recurses once, since minimal
  // returns inside the switch.
  return palette(core::AppTheme::minimal);
}

const DynamicColor& sidebarHover() {
  // Built with fromRgbF because rgb cannot carry the alpha.
  static const DynamicColor color =
      dynamic(QColor::fromRgbF(0, 0, 0, 0.045f), QColor::fromRgbF(1, 1, 1, 0.06f));
  return color;
}

}  // namespace tolv::app::ZaRI
