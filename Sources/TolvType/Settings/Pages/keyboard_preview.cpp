/*
 * Turns a key layout into a list of positioned caps and paints them. Painting goes through caps(),
 * which asks the store for the layout, walks the fixed rows and lets face() decide what text a cap
 * carries. Positions are worked out from left to right, and mirroring for right-to-left happens
 * only in paintEvent. The widget keeps no caps between calls, so the frames follow its current
 * width.
 */
#include "TolvType/Settings/Pages/keyboard_preview.h"

#include <algorithm>
#include <string>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "TolvCore/Session/key_layout_store.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"

namespace tolv::app {
namespace {

constexpr std::array<std::string_view, 13> kNumberRow{"`", "1", "2", "3", "4", "5", "6",
                                                      "7", "8", "9", "0", "-", "="};
constexpr std::array<std::string_view, 13> kUpperRow{"q", "w", "e", "r", "t", "y", "u",
                                                     "i", "o", "p", "[", "]", "\\"};
constexpr std::array<std::string_view, 11> kHomeRow{"a", "s", "d", "f", "g", "h", "j", "k", "l", ";", "'"};
constexpr std::array<std::string_view, 10> kLowerRow{"z", "x", "c", "v", "b", "n", "m", ",", ".", "/"};

// The keys of the widest row, and the room the row's gaps and the card's
// margins take from the available width.
constexpr double kKeysPerWidestRow = 13;
// The 60 equals the twelve 5-point gaps between thirteen keys, so it has to change together with
// kGap and kKeysPerWidestRow.
constexpr double kReservedWidth = 60 + 22;

QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont languageFont(core::Language language, qreal size) {
  auto& fonts = FontProvider::shared();
  // The provider's font is asked for only when it has a family for the language; otherwise the
  // system font stands in.
  if (fonts.familyName(language)) return fonts.ctFont(language, size);
  return kitSystemFont(size);
}

// `font` made smaller, down to half its size, until `text` fits `width`.
QFont fitted(QFont font, const QString& text, qreal width) {
  // A font sized in pixels reports a point size of -1, so the unit in use is found here and the
  // same unit is written back below.
  const qreal full = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
  const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
  // An empty text measures 0 and returns here, which keeps the division below from dividing by
  // zero.
  if (natural <= width || natural <= 0) return font;
  // A 15-point text 60 wide in a space of 40 gets 15 * 40 / 60 = 10. At 200 wide the quotient is
  // 3, so the floor of 7.5 applies and the text can still overrun the width.
  const qreal size = std::max(full / 2, full * width / natural);
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(size);
  } else {
    font.setPixelSize(std::max(1, static_cast<int>(size)));
  }
  return font;
}

}  // namespace

const std::array<KeyboardPreview::Row, 4>& KeyboardPreview::rows() {
  // The spans point at the constant arrays above, which last as long as the program, so the key
  // names that caps() copies from them stay valid.
  static const std::array<Row, 4> table{{
      {0, kNumberRow},
      {0.5, kUpperRow},
      {0.8, kHomeRow},
      {1.1, kLowerRow},
  }};
  return table;
}

double KeyboardPreview::keyWidth(double availableWidth) {
  // A width of 472 gives (472 - 82) / 13 = 30. Below 82 the difference is negative and the clamp
  // yields 0.
  return std::max(0.0, (availableWidth - kReservedWidth) / kKeysPerWidestRow);
}

KeyboardPreview::Face KeyboardPreview::face(std::string_view physical,
                                            const std::optional<core::KeyOutput>& output) {
  // An entry with an empty base counts as no entry, even if it has a shift text. The cap then
  // shows "q" as "Q" and leaves base empty, which is what paintEvent tests.
  if (!output || output->base.empty()) return {.placeholder = fromView(physical).toUpper()};
  Face shown{.base = QString::fromStdString(output->base)};
  // Base "a" with shift "A" shows both, while a shift of "a" is dropped because it would repeat
  // the base.
  if (output->shift && !output->shift->empty() && *output->shift != output->base)
    shown.shift = QString::fromStdString(*output->shift);
  return shown;
}

KeyboardPreview::KeyboardPreview(core::Language language, core::BoKeyboardVariant variant,
                                 core::KeyLayoutStore& store, QWidget* parent)
    : QWidget(parent), language_(language), variant_(variant), store_(store) {
  // Four caps of 44 and three gaps of 5 make 191, so a change of kCapHeight or kGap needs kHeight
  // changed too.
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

KeyboardPreview::KeyboardPreview(core::Language language, core::BoKeyboardVariant variant, QWidget* parent)
    : KeyboardPreview(language, variant, core::KeyLayoutStore::shared(), parent) {}

std::vector<KeyboardPreview::Cap> KeyboardPreview::caps() const {
  const auto layout = store_.layout(language_);
  const double unit = keyWidth(width());
  std::vector<Cap> result;
  // With a unit of 30 the home row starts at 0.8 * 30 + 5 = 29 across and 2 * (44 + 5) = 98 down.
  double y = 0;
  for (const Row& row : rows()) {
    // The indent is a spacer that takes one gap of its own, even when empty.
    double x = row.indent * unit + kGap;
    for (const std::string_view physical : row.keys) {
      std::optional<core::KeyOutput> output;
      // Without a layout, or without an entry for this key, output stays empty and face() falls
      // back to the US character.
      if (layout) {
        if (const auto found = layout->keys.find(std::string(physical)); found != layout->keys.end())
          output = found->second;
      }
      result.push_back({physical, QRectF(x, y, unit, kCapHeight), face(physical, output)});
      x += unit + kGap;
    }
    y += kCapHeight + kGap;
  }
  return result;
}

void KeyboardPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const auto palette = kitPalette();
  const QColor ground = resolved(palette.chipBG, *this);
  const QColor border = withOpacity(resolved(palette.buttonBorder, *this), 0.6);
  const QColor primary = resolved(palette.textPrimary, *this);
  const QColor secondary = resolved(palette.textSecondary, *this);
  const bool mirrored = layoutDirection() == Qt::RightToLeft;
  for (const Cap& cap : caps()) {
    QRectF frame = cap.frame;
    // In a width of 472 a cap from 5 to 35 moves to 437 to 467, so its 5 points of margin are now
    // on the right.
    if (mirrored) frame.moveLeft(width() - frame.right());
    QPainterPath outline;
    // Half a point inward keeps the whole 1-point border within the cap's frame, since a pen draws
    // to both sides of its path.
    outline.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(outline, ground);
    painter.setPen(QPen(border, 1));
    painter.drawPath(outline);
    if (cap.face.base.isEmpty()) {
      painter.setFont(kitSystemFont(11));
      painter.setPen(withOpacity(secondary, 0.45));
      painter.drawText(frame, Qt::AlignCenter, cap.face.placeholder);
      continue;
    }
    const QRectF inner = frame.adjusted(2, 0, -2, 0);
    painter.setFont(fitted(languageFont(language_, 15), cap.face.base, inner.width()));
    painter.setPen(primary);
    painter.drawText(inner, Qt::AlignCenter, cap.face.base);
    if (cap.face.shift.isEmpty()) continue;
    const QRectF corner = frame.adjusted(4, 3, -4, 0);
    painter.setFont(fitted(languageFont(language_, 9), cap.face.shift, corner.width()));
    painter.setPen(secondary);
    painter.drawText(corner, (mirrored ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop, cap.face.shift);
  }
}

}  // namespace tolv::app
