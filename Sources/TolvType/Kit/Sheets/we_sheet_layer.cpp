/*
 * Follows the center's entry and turns it into a card, a scrim and their transitions. showEntry
 * runs at each change: it updates the card in place for the same id, otherwise sends the old card
 * away and animates a new one in. An entering card is a live widget drawn through a graphics
 * effect, while a leaving one is only a picture that the layer paints itself. The layer also
 * watches its parent and its card, so that it keeps covering the one and centring the other.
 */
#include "TolvType/Kit/Sheets/we_sheet_layer.h"

#include <algorithm>

#include <QEvent>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/soft_shadow.h"
#include "TolvType/Kit/we_outline_overlay.h"

namespace tolv::app {
namespace {

constexpr qreal kCardRadius = 12;
constexpr qreal kScrimOpacity = 0.3;
constexpr qreal kStartScale = 0.97;

// Draws a widget at `presence`: that opacity, scaled from 97 % about its
// middle.
void paintAtPresence(QPainter& painter, const QPixmap& image, const QPointF& at, qreal presence) {
  // A presence of 0.5 gives a scale of 0.985.
  const qreal scale = kStartScale + (1 - kStartScale) * presence;
  const QSizeF size = image.deviceIndependentSize();
  const QPointF middle = at + QPointF(size.width() / 2, size.height() / 2);
  painter.save();
  painter.setOpacity(painter.opacity() * presence);
  // Moving the origin to the middle and back keeps the middle fixed while scaling.
  painter.translate(middle);
  painter.scale(scale, scale);
  painter.translate(-middle);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(at, image);
  painter.restore();
}

// The entering card's transition.
class PresenceEffect final : public QGraphicsEffect {
 public:
  explicit PresenceEffect(const WeSheetCard& card) : card_(card) {}

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    const QPixmap image =
        sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    paintAtPresence(*painter, image, offset, card_.presence());
  }

 private:
  // The card owns the effect set on it, so the effect does not draw for a card that is gone.
  const WeSheetCard& card_;
};

}  // namespace

WeSheetCard::WeSheetCard(WeSheetCenter& center, const QUuid& id, QWidget* content, QWidget* parent)
    : QWidget(parent), center_(&center), id_(id) {
  installKitAccessibility();
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
  fill->setSpacing(0);
  replaceContent(content);
  // The same margins as the layout's put the border on the edge of cardRect, not around the
  // shadow.
  new WeOutlineOverlay(this, kCardRadius, &ZaRI::ShellPalette::buttonBorder,
                       QMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin));
}

void WeSheetCard::replaceContent(QWidget* content) {
  // Without this return, presenting the same view again would hide and delete the view in use.
  if (content == content_) return;
  if (content_) {
    // Later: the view replaced may be running the call that replaces it.
    content_->hide();
    content_->deleteLater();
  }
  content_ = content;
  // Adding the view to the layout makes it a child of the card, which is how the center knows that
  // it has been taken.
  if (content_ != nullptr) layout()->addWidget(content_);
}

QRect WeSheetCard::cardRect() const {
  return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

void WeSheetCard::setPresence(qreal presence) {
  presence_ = std::clamp(presence, 0.0, 1.0);
  // In place, the card needs no effect and paints directly; setting null deletes the old one.
  // Below 1 a single effect stays installed and reads the presence at each draw.
  if (presence_ >= 1) {
    setGraphicsEffect(nullptr);
  } else if (graphicsEffect() == nullptr) {
    setGraphicsEffect(new PresenceEffect(*this));
  }
  update();
}

void WeSheetCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  fillWithShadow(painter, continuousRoundedRect(QRectF(cardRect()), kCardRadius),
                 resolved(kitPalette().cardBG, *this), QColor::fromRgbF(0, 0, 0, 0.18), QPointF(0, 6), 18);
}

WeSheetLayer::WeSheetLayer(WeSheetCenter& center, QWidget* over) : QWidget(over), center_(&center) {
  setFocusPolicy(Qt::NoFocus);
  setGeometry(over->rect());
  // A widget gets no event when its parent is resized, so the layer listens for the parent's.
  over->installEventFilter(this);
  scrim_.setDuration(kTransitionMilliseconds);
  scrim_.setEasingCurve(easeOut());
  // Equal ends give the scrim a current value of 0 before its first fade.
  scrim_.setStartValue(0.0);
  scrim_.setEndValue(0.0);
  connect(&scrim_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  // A fade cut short by stop() does not emit finished, so a sheet arriving during a fade-out is
  // not hidden by it.
  connect(&scrim_, &QVariantAnimation::finished, this, [this] {
    if (!card_) hide();
  });
  center.observe(this, [this] { showEntry(); });
  hide();
  // The center may already hold a sheet when the layer is made.
  showEntry();
}

// Starts from the current value, so a fade reversed halfway does not jump. When one sheet replaces
// another in full view it runs from 1 to 1 and the scrim stays dark.
void WeSheetLayer::fadeScrim(qreal to) {
  const qreal from = scrim_.currentValue().toReal();
  scrim_.stop();
  scrim_.setStartValue(from);
  scrim_.setEndValue(to);
  scrim_.start();
}

void WeSheetLayer::showEntry() {
  // The conditional yields a copy, so `entry` stays the same here even if the center's entry
  // changes meanwhile.
  const auto& entry = center_ ? center_->entry() : std::nullopt;
  if (!entry) {
    leave();
    // Clicks pass through at once, while the scrim is still fading.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Another layer on the same center may have set its own window, which must stay.
    if (center_ && center_->hostWindow() == window()) center_->setHostWindow(nullptr);
    fadeScrim(0);
    return;
  }
  if (card_ && card_->id() == entry->id) {
    card_->replaceContent(entry->content);
  } else {
    leave();
    card_ = new WeSheetCard(*center_, entry->id, entry->content, this);
    card_->installEventFilter(this);
    // Set before the card is shown, so that it does not flash at full opacity.
    card_->setPresence(0);
    // As a child of the card, the animation is deleted with it if the sheet leaves early.
    auto* enter = new QVariantAnimation(card_);
    enter->setDuration(kTransitionMilliseconds);
    enter->setEasingCurve(easeOut());
    enter->setStartValue(0.0);
    enter->setEndValue(1.0);
    connect(enter, &QVariantAnimation::valueChanged, card_,
            [card = card_.data()](const QVariant& value) { card->setPresence(value.toReal()); });
    enter->start(QAbstractAnimation::DeleteWhenStopped);
    card_->show();
  }
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  placeCards();
  show();
  raise();
  center_->setHostWindow(window());
  fadeScrim(1);
}

void WeSheetLayer::leave() {
  WeSheetCard* card = std::exchange(card_, nullptr);
  if (card == nullptr) return;
  // The leaving card fades as a picture, so that its controls are gone at
  // once; the card itself goes on a later turn, since one of its controls may
  // be running the close.
  auto* fade = new QVariantAnimation(this);
  fade->setDuration(kTransitionMilliseconds);
  fade->setEasingCurve(easeOut());
  // A card closed while still entering, at 0.6 for instance, fades from 0.6.
  fade->setStartValue(card->presence());
  fade->setEndValue(0.0);
  connect(fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(fade, &QVariantAnimation::finished, this, [this] {
    // The animation is already Stopped when finished is emitted, so its own entry is erased here,
    // while pictures still fading stay.
    std::erase_if(leaving_, [](const Leaving& leaving) {
      return !leaving.fade || leaving.fade->state() == QAbstractAnimation::Stopped;
    });
    update();
  });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
  leaving_.push_back({card->grab(), card->pos(), fade});
  card->hide();
  card->deleteLater();
}

void WeSheetLayer::placeCards() {
  if (!card_) return;
  const int room = 2 * WeSheetCard::kShadowMargin;
  // The size hint includes the shadow's room of 24 on each side, so the limit is 48 above the
  // layer's size. In a layer 400 wide, a hint of 500 becomes 448 and x is -24: the card itself
  // spans 0 to 400 and only its shadow is cut off.
  const QSize size = card_->sizeHint().boundedTo(this->size() + QSize(room, room));
  card_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void WeSheetLayer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, kScrimOpacity * scrimPresence()));
  // Painted by the layer itself, the leaving pictures lie above the scrim and below the entering
  // card, which is a child widget.
  for (const auto& leaving : leaving_)
    if (leaving.fade)
      paintAtPresence(painter, leaving.picture, leaving.at, leaving.fade->currentValue().toReal());
}

// The scrim swallows clicks without closing the sheet.
void WeSheetLayer::mousePressEvent(QMouseEvent* event) { event->accept(); }
// QWidget's own handlers ignore mouse events, which would then pass to the parent under the scrim.
void WeSheetLayer::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void WeSheetLayer::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

bool WeSheetLayer::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange && center_ && card_) center_->setHostWindow(window());
  return QWidget::event(event);
}

bool WeSheetLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    placeCards();
  }
  // The card gets a LayoutRequest when its content asks for another size, and is then sized and
  // centred again.
  if (watched == card_ && event->type() == QEvent::LayoutRequest) placeCards();
  return false;
}

}  // namespace tolv::app
