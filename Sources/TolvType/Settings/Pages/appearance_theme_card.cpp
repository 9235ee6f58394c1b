/*
 * Draws an app theme's card: a painted miniature window inside a thumbnail frame, handed to the
 * ChoiceCard base together with the theme's name and the click action. The picture and the frame
 * each look the palette up from their own copy of the theme, so neither asks the card for it.
 */
#include "TolvType/Settings/Pages/appearance_theme_card.h"

#include <utility>

#include <QPainter>

#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {
namespace {

// The miniature window, as wide as it is given.
class ThemeWindowPicture final : public QWidget {
 public:
  explicit ThemeWindowPicture(core::AppTheme theme) : theme_(theme) {
    setFixedHeight(AppThemeCard::kPictureHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto own = ZaRI::palette(theme_);
    const QColor accent = resolved(own.accent, *this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF window(rect());
    painter.fillPath(continuousRoundedRect(window, 8), resolved(own.contentBG, *this));

    constexpr double kPadding = 8;
    constexpr double kSpacing = 4;
    constexpr double kBarHeight = 16;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const QRectF column = window.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    QRectF bar(column.left(), column.top(), column.width(), kBarHeight);
    for (const bool withDot : {true, false}) {
      painter.fillPath(continuousRoundedRect(bar, 3), resolved(own.cardBG, *this));
      if (withDot) {
        constexpr double kDot = 7;
        constexpr double kDotInset = 5;
        // In a right-to-left layout the dot's left edge lies 12 units in from the bar's right end:
        // its own 7 plus the inset of 5.
        const double x = mirrored ? bar.right() - kDotInset - kDot : bar.left() + kDotInset;
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(QRectF(x, bar.center().y() - kDot / 2, kDot, kDot));
      }
      // Runs after the second bar too, so that the bar's top then marks the pill's. At height 66
      // the tops are 8, 28 and 48, and the pill ends at 54, inside the column's end at 58.
      bar.translate(0, kBarHeight + kSpacing);
    }
    const QSizeF pill(26, 6);
    const double x = mirrored ? column.right() - pill.width() : column.left();
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(QRectF(QPointF(x, bar.top()), pill), 3, 3);

    // The accent brush is still set, and drawPath would fill the whole window with it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(resolved(kitPalette().buttonBorder, *this), 1));
    // Half a unit inward, the 1-unit pen stays wholly inside the widget instead of being clipped
    // at its edge.
    painter.drawPath(continuousRoundedRect(window.adjusted(0.5, 0.5, -0.5, -0.5), 8));
  }

 private:
  core::AppTheme theme_;
};

}  // namespace

AppThemeCard::AppThemeCard(core::AppTheme theme, bool selected, std::function<void()> action, QWidget* parent)
    : ChoiceCard(
          localized(core::l10nKey(theme)),
          new ChoiceThumbFrame(new ThemeWindowPicture(theme), 8, [theme] { return ZaRI::palette(theme); }), 6,
          selected, std::move(action), parent),
      theme_(theme) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace tolv::app
