#include "TolvType/CandidatePanel/candidate_text_line.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace tolv::app {
namespace {

// Wider than any line the candidate window shows, and far from the limit of
// the layout's fixed-point numbers.
constexpr qreal kUnboundedWidth = 1e6;

QTextOption options(const CandidateText& text, QTextOption::WrapMode wrap) {
  // Left-aligned in absolute terms, so a right-to-left line starts at its
  // origin as well.
  QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setTextDirection(text.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  option.setWrapMode(wrap);
  return option;
}

}  // namespace

CandidateTextLine::CandidateTextLine(const CandidateText& text) : text_(text) {
  auto layout = std::make_shared<QTextLayout>(text.text, text.font);
  layout->setTextOption(options(text, QTextOption::NoWrap));
  layout->setCacheEnabled(true);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) {
    line.setLineWidth(kUnboundedWidth);
    line.setPosition({0, 0});
    width_ = line.horizontalAdvance();
    ascent_ = line.ascent();
  }
  layout->endLayout();
  layout_ = std::move(layout);
}

void CandidateTextLine::draw(QPainter& painter, QPointF origin) const {
  painter.save();
  // Text is set downwards from its top edge: turn the y axis back for it.
  painter.translate(origin);
  painter.scale(1, -1);
  painter.setPen(text_.color);
  layout_->draw(&painter, {0, -ascent_});
  painter.restore();
}

std::vector<CandidateTextLine> CandidateTextLine::broken(const CandidateText& text, double width) {
  QTextLayout layout(text.text, text.font);
  layout.setTextOption(options(text, QTextOption::WrapAtWordBoundaryOrAnywhere));
  std::vector<std::pair<int, int>> ranges;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (line.textLength() > 0) ranges.emplace_back(line.textStart(), line.textLength());
  }
  layout.endLayout();

  std::vector<CandidateTextLine> lines;
  for (const auto& [start, length] : ranges) {
    CandidateText part = text;
    part.text = text.text.mid(start, length);
    lines.emplace_back(part);
  }
  if (lines.empty()) lines.emplace_back(text);
  return lines;
}

}  // namespace tolv::app
