/*
 * Finds texts that are larger than the space they are drawn in. cutTexts() walks the widget tree
 * through collect(), and cutIn() picks the way of measuring that suits each widget's type. All of
 * them end in cutLine(), which alone decides whether a text fits and words the result.
 */
#include "TolvType/RenderModes/text_fit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>

#include "TolvType/Hud/hud_text.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Panels/tool_cell.h"

namespace tolv::app {
namespace {

// Rounding of the layouts: a text a fraction of a pixel over its frame
// still shows whole.
constexpr qreal kSlack = 1;

// Rounds up, so a size is never reported smaller than it is.
std::string sizeText(QSizeF size) {
  return std::to_string(static_cast<int>(std::ceil(size.width()))) + "×" +
         std::to_string(static_cast<int>(std::ceil(size.height())));
}

// Both directions must fit. With a frame 100 wide, a text of 100.8 passes, while one of 101.2 is
// reported as 102 against 100.
std::optional<std::string> cutLine(const QString& text, QSizeF needed, QSizeF frame) {
  if (needed.width() <= frame.width() + kSlack && needed.height() <= frame.height() + kSlack)
    return std::nullopt;
  return "「" + text.toStdString() + "」 " + sizeText(needed) + " > " + sizeText(frame);
}

std::optional<std::string> labelCut(const QLabel& label) {
  if (label.text().isEmpty()) return std::nullopt;
  if (const auto* text = dynamic_cast<const WeText*>(&label); text != nullptr && text->elides())
    return std::nullopt;
  // Plain font metrics would measure the tags as text, so labels that Qt would draw as rich text
  // are left out.
  if (label.textFormat() == Qt::RichText ||
      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text())))
    return std::nullopt;
  const int margin = label.margin();
  const QRectF frame = QRectF(label.contentsRect()).adjusted(margin, margin, -margin, -margin);
  const int flags = static_cast<int>(QStyle::visualAlignment(label.layoutDirection(), label.alignment())) |
                    (label.wordWrap() ? Qt::TextWordWrap : 0);
  // With wrapping on, the text is broken at the frame's width and the result may grow past the
  // frame's height, which is how a missing line is noticed.
  QSizeF needed = QFontMetricsF(label.font()).boundingRect(frame, flags, label.text()).size();
  // A text held to a number of lines shows those whole and leaves out the
  // rest; only their width counts.
  if (const auto* text = dynamic_cast<const WeText*>(&label); text != nullptr && text->maximumLines() > 0)
    needed.setHeight(std::min(needed.height(), frame.height()));
  return cutLine(label.text(), needed, frame.size());
}

std::optional<std::string> buttonCut(const QAbstractButton& button) {
  const QString title = button.text();
  if (title.isEmpty()) return std::nullopt;
  // The needed height is passed as 0, so only the width can fail. It is held against the whole
  // button, with no padding taken off.
  const qreal needed = QFontMetricsF(button.font()).horizontalAdvance(title);
  return cutLine(title, QSizeF(needed, 0), QSizeF(button.size()));
}

// The first matching type wins. ToolCell is tried before the general button, so a cell that is
// also a button is measured by its own laid-out text.
std::optional<std::string> cutIn(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return labelCut(*label);
  // The cells lay their text out themselves, as the glyph filter does.
  if (const auto* cell = dynamic_cast<const ToolCell*>(&widget))
    return cutLine(cell->text(), cell->textSize(), QSizeF(cell->size()));
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return buttonCut(*button);
  if (const auto* hud = dynamic_cast<const HudText*>(&widget))
    return cutLine(QString::fromStdString(hud->text()), hud->measuredSize(), QSizeF(hud->size()));
  return std::nullopt;
}

void collect(const QWidget& widget, const QWidget& view, std::vector<std::string>& cuts) {
  // Visibility is judged relative to the view, so a view that isn't shown itself can still be
  // checked. Returning here skips the whole subtree, as does a widget without area.
  if (!widget.isVisibleTo(&view) && &widget != &view) return;
  if (widget.width() <= 0 || widget.height() <= 0) return;
  if (auto cut = cutIn(widget)) cuts.push_back(std::move(*cut));
  for (const QObject* child : widget.children()) {
    // Child widgets that are windows of their own, such as dialogs, aren't drawn inside the view.
    if (const auto* inner = qobject_cast<const QWidget*>(child); inner != nullptr && !inner->isWindow())
      collect(*inner, view, cuts);
  }
}

}  // namespace

std::vector<std::string> cutTexts(const QWidget& view) {
  std::vector<std::string> cuts;
  collect(view, view, cuts);
  return cuts;
}

}  // namespace tolv::app
