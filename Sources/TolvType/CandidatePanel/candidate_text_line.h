#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;
class QTextLayout;

namespace tolv::app {

// A candidate's text as it is set: its characters, font, colour and writing
// direction (right-to-left embedding for Arabic-script languages).
struct CandidateText {
  QString text;
  QFont font;
  QColor color;
  bool rightToLeft = false;
};

// One line of candidate text, shaped once and never wrapped. Copies share the
// shaped line. Needs the GUI application; main thread.
class CandidateTextLine {
 public:
  explicit CandidateTextLine(const CandidateText& text);

  // The typographic width: every advance, trailing spaces included.
  double width() const { return width_; }
  const QString& text() const { return text_.text; }

  // Draws the line with the left end of its baseline at `origin`, in a
  // painter whose y axis grows upwards (the candidate view's coordinates).
  void draw(QPainter& painter, QPointF origin) const;

  // The lines `text` breaks into when no line may be wider than `width`:
  // breaks fall between words where they can and between characters where a
  // word is wider than the width; every line holds at least one character.
  static std::vector<CandidateTextLine> broken(const CandidateText& text, double width);

 private:
  CandidateText text_;
  std::shared_ptr<const QTextLayout> layout_;
  double width_ = 0;
  double ascent_ = 0;
};

}  // namespace tolv::app
