#pragma once

#include <span>

#include <QString>

class QColor;
class QPainter;
class QRectF;

namespace tolv::app {

// The kit's own symbol images, simple vector drawings in one colour, so that
// they take the palette's colours and look alike on every platform, the
// offscreen one included (no icon theme is asked). They are named as the
// views name them: "keyboard", "line.3.horizontal", "wifi.slash", "flame",
// "doc.on.doc", "character.book.closed", "text.badge.star",
// "chevron.up.chevron.down", "chevron.down", "checkmark",
// "character.cursor.ibeam", "xmark", "info.circle", the devices "iphone",
// "ipad", "desktopcomputer", "pc" and "candybarphone", "chevron.left.2",
// "chevron.right.2", "arrow.left.arrow.right", "mic.fill", "stop.fill",
// "photo.on.rectangle.angled", and the floating status bar's "mic",
// "text.bubble", "viewfinder" and "gearshape".
std::span<const QString> kitSymbolNames();
bool hasKitSymbol(const QString& name);

// Draws the symbol `name` in `color`, filling the largest square centred in
// `box` (a symbol of `size` points wants a box of that side). Draws nothing
// for a name the kit has no symbol for.
void paintKitSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& color);

}  // namespace tolv::app
