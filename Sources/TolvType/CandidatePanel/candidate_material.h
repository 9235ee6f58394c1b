#pragma once

#include <QPainterPath>
#include <QRectF>

#include "TolvCore/Catalogs/skin_colors.h"

class QPainter;

namespace tolv::app {

// The shapes of the bubble skins, which draw each candidate as a small
// speech bubble or cloud instead of a flat highlight, and the ornaments they
// add to the window's surface. Flat skins (colours without a bubble) are
// never drawn here.
//
// Coordinates are those of the candidate view, y growing upwards: a
// rectangle's top() is its lowest y (minY) and its bottom() its highest
// (maxY), and a bubble's tail hangs from its body towards minY. Callers paint
// through a painter whose transform turns that upside down
// (translate(0, height), scale(1, -1)).
//
// Everything runs inside a view's drawing pass, on the main thread, and
// leaves the painter's state as it found it.
struct CandidateMaterial {
  enum class State { resting = 0, hovered = 1, selected = 2 };

  // A bubble outline: the closed path, the body above the tail, and the
  // body's corner radius.
  struct Geometry {
    QPainterPath path;
    QRectF body;
    double cornerRadius = 0;
  };

  // The colours of one bubble: its fill at the top of the body, shading
  // into the edge colour at the bottom, which also outlines it.
  struct Tint {
    core::SkinColors::RGB fill;
    core::SkinColors::RGB edge;
    bool operator==(const Tint&) const = default;
  };

  // The bubble outline of `rect` in the style of `spec`.
  static Geometry geometry(const QRectF& rect, const core::CandidateBubbleSpec& spec);
  // The colours a bubble of these skin colours has in `state`. A selected
  // bubble takes the selection gradient; a hovered one moves from the
  // background towards the highlight by the hover alpha; a resting one
  // towards black on a dark background and towards white on a light one by
  // the bubble's resting opacity (both clamped to 0…1). The edge lies 16 %
  // of the way from the fill to the border.
  static Tint tint(const core::SkinColors& colors, State state);
  // True when a background this colour counts as dark for the ornaments.
  static bool isDark(const core::SkinColors::RGB& background);

  // Paints one candidate's bubble inside `cell`; nothing without a bubble
  // spec or when the cell, less its edge inset, is 2 points or less across.
  static void draw(QPainter& painter, const QRectF& cell, const core::SkinColors& colors, State state);
  // Paints the bubble skin's ornaments over the window's surface `rect`;
  // nothing for a flat skin.
  static void drawSurface(QPainter& painter, const QRectF& rect, const core::SkinColors& colors);
};

}  // namespace tolv::app
