#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QScrollArea>
#include <QString>

#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

class MongolVerticalText;
class ParagraphSourceMap;

// A paragraph of traditional Mongolian in as many columns as it needs, side
// by side from left to right in a strip that scrolls horizontally with the
// kit's thin scroller laid over its foot. The columns are as long as the
// whole text, but at least one em, at most `maxHeight` and never shorter than
// the longest word; each line feed starts a new column and words are never
// split. The strip is 12 points taller than the columns.
//
// A drag selects a range of the text across columns (the strip scrolls to
// follow the pointer); Ctrl+A selects everything and Ctrl+C copies the
// selected part of the paragraph's own text, its spaces and line feeds
// included. Assistive technologies read the paragraph as one text.
class MongolVerticalParagraph final : public QScrollArea, public KitAccessible {
 public:
  MongolVerticalParagraph(QString text, qreal fontSize, qreal maxHeight, QWidget* parent = nullptr);
  ~MongolVerticalParagraph() override;

  const QString& text() const { return text_; }
  qreal columnHeight() const { return columnHeight_; }
  const std::vector<QString>& columnTexts() const { return columnTexts_; }
  MongolVerticalText* columnView(int index) const;

  // Selects [start, end) of the text (UTF-16 units, in either order, clamped
  // to the text).
  void select(int start, int end);
  void selectAll() { select(0, static_cast<int>(text_.size())); }
  // The selection as [start, end), start ≤ end.
  std::pair<int, int> selection() const;
  QString selectedText() const;
  // Puts the selected text on the clipboard; nothing without a selection.
  void copy() const;
  // The offset in the text nearest to `point` of the strip (the scrolled
  // content).
  int textOffsetAt(QPointF point) const;

  QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
  QString accessibleTitle() const override { return text_; }
  bool ignoresAccessibleChildren() const override { return true; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Strip;
  friend class Strip;

  void showSelection();

  QString text_;
  qreal columnHeight_ = 0;
  std::vector<QString> columnTexts_;
  std::vector<MongolVerticalText*> columns_;
  std::unique_ptr<ParagraphSourceMap> sourceMap_;
  int anchor_ = 0;
  int position_ = 0;
};

}  // namespace tolv::app
