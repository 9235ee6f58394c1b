/*
 * A button made of a caller's label and a chevron, which opens a list through the shared dropdown
 * presenter. A click takes the focus and calls presentItems; presentList passes the items on with
 * callbacks that give the focus back and report the pick. The presenter is shared, so the button
 * closes a list just when that list is anchored to it, which it does on being hidden or destroyed.
 */
#include "TolvType/Kit/Dropdown/dropdown_button.h"

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Kit/we_symbol.h"

namespace tolv::app {
namespace {

constexpr qreal kSpacing = 5;
constexpr qreal kChevronSize = 8.5;

}  // namespace

DropdownButton::DropdownButton(KitSymbol chevron, QMarginsF padding, QWidget* parent)
    : QAbstractButton(parent),
      padding_(padding),
      chevron_(new WeSymbol(chevron, kChevronSize, &ZaRI::ShellPalette::textSecondary, this)) {
  installKitAccessibility();
  // Tab alone gives the focus, not a mouse click, which is why open() takes it explicitly.
  setFocusPolicy(Qt::TabFocus);
  // Clicks on the chevron fall through to the button; the label gets the same treatment in
  // setLabel.
  chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, [this] { open(); });
}

DropdownButton::~DropdownButton() { dismissOwnList(); }

void DropdownButton::setLabel(QWidget* label) {
  // The button owns its label: the former one is deleted here and the new one, which must not be
  // null, becomes a child.
  delete label_;
  label_ = label;
  label_->setParent(this);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label_->show();
  updateGeometry();
  // Lays out again at the present size, since a new label need not change the button's size and so
  // may bring no resize event. The null event tells the handler to skip the base class.
  resizeEvent(nullptr);
  update();
}

void DropdownButton::setMaximumContentWidth(std::optional<qreal> width) {
  maximumWidth_ = width;
  if (width) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Rounded down so that the whole-number limit does not exceed the one given: 100.7 becomes
    // 100.
    setMaximumWidth(static_cast<int>(std::floor(*width)));
  } else {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMaximumWidth(QWIDGETSIZE_MAX);
  }
  updateGeometry();
}

QSizeF DropdownButton::contentSize() const {
  const QSizeF label = label_ != nullptr ? QSizeF(label_->sizeHint()) : QSizeF();
  return {label.width() + kSpacing + kChevronSize, std::max(label.height(), kChevronSize)};
}

QSize DropdownButton::sizeHint() const {
  const QSizeF content = contentSize();
  qreal width = content.width() + padding_.left() + padding_.right();
  if (maximumWidth_) width = std::min(width, *maximumWidth_);
  return {static_cast<int>(std::ceil(width)),
          static_cast<int>(std::ceil(content.height() + padding_.top() + padding_.bottom()))};
}

void DropdownButton::resizeEvent(QResizeEvent* event) {
  if (event != nullptr) QAbstractButton::resizeEvent(event);
  if (label_ == nullptr) return;
  // Label and chevron side by side, centred in the space inside the padding.
  const QSizeF content = contentSize();
  const QRectF inside = QRectF(rect()).marginsRemoved(padding_);
  // Content wider than the space starts at the left padding instead of at a negative offset.
  const qreal left = inside.left() + std::max<qreal>(0, (inside.width() - content.width()) / 2);
  const QSize label = label_->sizeHint();
  // The label gives way and the chevron keeps its size. With 100 inside the padding the label gets
  // at most 100 − 5 − 8.5 = 86.5, so a label of 120 is narrowed to that and the chevron ends
  // exactly at the padding.
  const qreal labelWidth =
      std::min<qreal>(label.width(), std::max<qreal>(0, inside.width() - kSpacing - kChevronSize));
  QRectF labelFrame(left, inside.center().y() - label.height() / 2.0, labelWidth, label.height());
  QRectF chevronFrame(labelFrame.right() + kSpacing, inside.center().y() - kChevronSize / 2, kChevronSize,
                      kChevronSize);
  if (layoutDirection() == Qt::RightToLeft) {
    // Mirrors the frame: its distance from the left edge becomes its distance from the right. In a
    // button 100 wide, a frame starting at 10 then ends at 90.
    labelFrame.moveRight(width() - labelFrame.left());
    chevronFrame.moveRight(width() - chevronFrame.left());
  }
  label_->setGeometry(labelFrame.toAlignedRect());
  chevron_->setGeometry(chevronFrame.toAlignedRect());
}

void DropdownButton::open() {
  setFocus(Qt::OtherFocusReason);
  presentItems();
}

void DropdownButton::presentList(std::vector<WeDropdownItem> items, std::optional<int> selectedIndex,
                                 qreal minWidth, std::function<void(int)> onPick) {
  // The callbacks may run after the button is gone; the guarded pointer is then null, and neither
  // the focus nor the pick is handled.
  QPointer<DropdownButton> self(this);
  WeDropdownPresenter::shared().present(
      std::move(items), selectedIndex, WeAnchorHandle{this, std::nullopt}, minWidth, false,
      [self](bool restoreFocus) {
        if (restoreFocus && self) self->setFocus(Qt::OtherFocusReason);
      },
      [self, onPick = std::move(onPick)](int index) {
        if (self) onPick(index);
      });
}

void DropdownButton::hideEvent(QHideEvent* event) {
  dismissOwnList();
  QAbstractButton::hideEvent(event);
}

void DropdownButton::dismissOwnList() {
  auto& presenter = WeDropdownPresenter::shared();
  // Another button's list may be the one open, so the anchor is compared before dismissing.
  if (presenter.anchor() && presenter.anchor()->view == this) presenter.dismiss(false);
}

}  // namespace tolv::app
