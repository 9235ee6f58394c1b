#pragma once

#include <optional>

#include <QRectF>
#include <QtGlobal>

namespace tolv::app {

// What the candidate panel asks of the client text field it sits at: where
// its caret is. Ranges and indices count UTF-16 units; rectangles are in
// global screen coordinates (y down), zero when the client cannot say.
class CandidatePanelClient {
 public:
  struct Range {
    qsizetype location = 0;
    qsizetype length = 0;
  };

  virtual ~CandidatePanelClient() = default;

  // The marked text, none when the client reports no location.
  virtual std::optional<Range> markedRange() const = 0;
  // The selection, none when the client reports no location.
  virtual std::optional<Range> selectedRange() const = 0;
  // The screen rectangle of the first line of `range`.
  virtual QRectF firstRect(Range range) const = 0;
  // The screen rectangle of the line holding the character at `index`.
  virtual QRectF lineHeightRect(qsizetype index) const = 0;
};

}  // namespace tolv::app
