#pragma once

#include <QString>

class QColor;
class QPainter;
class QRectF;

namespace tolv::app {

// The symbols of the HUDs: "globe" and "mic.fill" drawn here, and every
// symbol of the kit (such as "keyboard"). Whether a name has one.
bool hasHudSymbol(const QString& name);
// Draws `name` in `color`, filling the largest square centred in `box`;
// nothing for an unknown name.
void paintHudSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& color);

}  // namespace tolv::app
