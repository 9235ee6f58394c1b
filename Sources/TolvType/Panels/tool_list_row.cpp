/*
 * Draws a list row's background from two flags, selected and hovered, and builds the widgets that
 * go into a row. The list sets the selected flag, hover events set the other, and either change
 * refreshes both the background and the opacity of the action buttons. The static makers keep no
 * state: each returns a new widget without a parent, which the caller must place in a layout or
 * otherwise own.
 */
#include "TolvType/Panels/tool_list_row.h"

#include <utility>

#include <QAbstractButton>
#include <QEvent>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Panels/panel_chrome.h"

namespace tolv::app {
namespace {

constexpr qreal kCornerRadius = 6;
constexpr qreal kSelectedOpacity = 0.14;
constexpr qreal kTextSize = 12.5;
constexpr qreal kMongolFontSize = 15;
constexpr qreal kMongolMaxHeight = 84;

// A button that draws nothing of its own: its content is its label.
class PlainButton final : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;

 protected:
  // QAbstractButton leaves paintEvent pure virtual, so an empty one is needed; the child label
  // paints itself.
  void paintEvent(QPaintEvent*) override {}
  QSize sizeHint() const override { return layout() != nullptr ? layout()->sizeHint() : QSize(); }
};

}  // namespace

ToolListRow::ToolListRow(std::function<void(bool hovering)> onHoverChange, QWidget* parent)
    : QWidget(parent), onHoverChange_(std::move(onHoverChange)) {
  setAttribute(Qt::WA_Hover);
}

void ToolListRow::setSelected(bool selected) {
  // A list may set this on all its rows at each change of the highlight; rows that keep their
  // state skip the new effect and the repaint.
  if (selected_ == selected) return;
  selected_ = selected;
  updateActions();
  update();
}

void ToolListRow::setActions(QWidget* actions) {
  actions_ = actions;
  updateActions();
}

// Must run after each change of selected_, hovering_ or actions_, since the opacity is worked out
// only here. Does nothing while the row has no actions.
void ToolListRow::updateActions() {
  if (actions_ == nullptr) return;
  auto* effect = new QGraphicsOpacityEffect(actions_);
  effect->setOpacity(selected_ || hovering_ ? 1 : 0);
  // The widget takes ownership of the effect and deletes the one it had. Zero opacity, unlike
  // hiding, leaves the buttons their space in the layout.
  actions_->setGraphicsEffect(effect);
}

bool ToolListRow::event(QEvent* event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
    // The flag changes before updateActions reads it, and the callback runs last because it may
    // lead back into setSelected on this row.
    hovering_ = event->type() == QEvent::HoverEnter;
    updateActions();
    update();
    if (onHoverChange_) onHoverChange_(hovering_);
  }
  return QWidget::event(event);
}

void ToolListRow::paintEvent(QPaintEvent*) {
  const auto palette = kitPalette();
  QColor fill;
  // Selection wins over hover, so a row that is both shows the accent; a row that is neither
  // paints nothing.
  if (selected_) {
    fill = withOpacity(resolved(palette.accent, *this), kSelectedOpacity);
  } else if (hovering_) {
    fill = resolved(palette.chipBG, *this);
  } else {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), fill);
}

QString ToolListRow::displayText(const std::string& text) {
  return QString::fromStdString(text).replace(QChar('\n'), QStringLiteral(" \u23CE "));
}

QWidget* ToolListRow::makeText(const std::string& text) {
  // The vertical paragraph gets the text as it is, with its line feeds kept.
  if (ZaRI::containsMongolianScript(text)) {
    return new MongolVerticalParagraph(QString::fromStdString(text), kMongolFontSize, kMongolMaxHeight);
  }
  const QString shown = displayText(text);
  auto* label = new QLabel;
  label->setWordWrap(true);
  // Two lines at most: the rest is cut at the label's height.
  const QFont font = ZaRI::preferredFont(shown.toStdString(), kTextSize);
  label->setFont(font);
  // With a line spacing of 16 pixels the label is at most 32 high.
  label->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2);
  label->setText(shown);
  const bool rtl = ZaRI::containsRTLScript(shown.toStdString());
  label->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QPalette ink = label->palette();
  ink.setColor(QPalette::WindowText, resolved(kitPalette().textPrimary, *label));
  label->setPalette(ink);
  return label;
}

// The layout makes the label a child of the button, so the two are destroyed together. The action
// is called without a check and must not be empty.
QWidget* ToolListRow::makePickButton(QWidget* label, std::function<void()> action) {
  auto* button = new PlainButton;
  button->setFocusPolicy(Qt::NoFocus);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* layout = new QHBoxLayout(button);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  // The label's clicks belong to the button.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
  return button;
}

QLabel* ToolListRow::makeNote(const QString& text, qreal size, QColor ink, bool monospaced) {
  auto* label = new QLabel(text);
  // Only the family and style come from the chosen font; the size is replaced and must be above
  // zero.
  QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
  font.setPointSizeF(size);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ink);
  label->setPalette(palette);
  return label;
}

QLabel* ToolListRow::makeMessage(const std::string& text) {
  auto* label = new QLabel(QString::fromStdString(text));
  label->setFont(ZaRI::uiFont(11, QFont::Normal));
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, resolved(kitPalette().textSecondary, *label));
  label->setPalette(palette);
  label->setContentsMargins(16, 6, 16, 6);
  return label;
}

// The label is looked up once, when the button is made. As with the pick button, the action must
// not be empty.
QAbstractButton* ToolListRow::makeAction(KitSymbol symbol, const std::string& labelKey,
                                         std::function<void()> action) {
  auto* button = new PanelIconButton(symbol, QString::fromStdString(core::L10n::t(labelKey)));
  QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
  return button;
}

}  // namespace tolv::app
