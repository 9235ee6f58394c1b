#pragma once

#include <optional>

#include <QPainterPath>
#include <QRectF>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/skin_colors.h"

class QPainter;
class QPalette;

namespace tolv::app {

// The drawing helpers of the candidate view: selections, the surface's edge
// and sheen, for flat skins; bubble skins hand their shapes to the material.
// Painters and rectangles are y-up (see candidate_canvas.h).
namespace Theme {

// Whether a view with this palette shows the dark appearance.
bool isDark(const QPalette& palette);

// The outline of a selection in `rect`: the bubble of a bubble skin, else a
// rounded rectangle whose corner is `radius` at most half the shorter side.
struct SelectionShape {
  QPainterPath path;
  QRectF body;
  double cornerRadius = 0;
};
SelectionShape selectionShape(const QRectF& rect, double radius,
                              const std::optional<core::CandidateBubbleSpec>& bubble);

// The selected candidate's mark in `box`: the bubble in its selected state,
// or a gradient from the selection's top colour to its bottom colour inside
// the box less the surface's selection inset, with a fading hairline along
// its top. Nothing when that inset box is empty.
void drawSelection(QPainter& painter, const QRectF& box, double radius, const core::SkinColors& colors);
// The border of the surface, with a fading inner highlight along its top.
void drawSurfaceEdge(QPainter& painter, const QRectF& rect, double radius, const core::SkinColors& colors);
// A white sheen fading from the top to the middle and a dark shade fading
// from the bottom to the middle.
void drawSheen(QPainter& painter, const QRectF& rect, const core::SkinColors& colors);

}  // namespace Theme

}  // namespace tolv::app
