/*
 * Builds a fixed number of rows and ties them to a navigation object, which alone holds the
 * highlight. A pointer entering a row assigns the navigation's index; the resulting signal comes
 * back and restyles the rows. Scrolling hangs on the separate revision signal. The navigation is
 * held by reference and must outlive the view.
 */
#include "TolvType/Panels/tool_list_view.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include "TolvType/Panels/tool_list_navigation.h"
#include "TolvType/Panels/tool_list_row.h"

namespace tolv::app {
namespace {

constexpr int kPadding = 8;
constexpr int kRowSpacing = 2;

}  // namespace

ToolListView::ToolListView(ToolListNavigation& navigation, int count, const RowMaker& makeRow, QWidget* parent)
    : QScrollArea(parent), navigation_(navigation) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget;
  list->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(kPadding, 0, kPadding, kPadding);
  layout->setSpacing(kRowSpacing);
  for (int index = 0; index < count; ++index) {
    ToolListRow* row = makeRow(index, [this, index](bool hovering) {
      // Leaving a row keeps the highlight, so the arrow keys go on from there.
      if (!hovering) return;
      // The view may have more rows than the navigation has items; such a row clears the
      // highlight.
      const bool listed = index < static_cast<int>(navigation_.items().size());
      navigation_.setSelectedIndex(listed ? std::optional<int>(index) : std::nullopt);
    });
    layout->addWidget(row);
    rows_.push_back(row);
  }
  layout->addStretch();
  setWidget(list);
  viewport()->setAutoFillBackground(false);
  // The signals report only later changes, so the present highlight is applied by hand.
  showSelection();
  connect(&navigation_, &ToolListNavigation::selectedIndexChanged, this, [this] { showSelection(); });
  connect(&navigation_, &ToolListNavigation::keyboardRevisionChanged, this, [this] { scrollToSelection(); });
}

void ToolListView::showSelection() {
  const auto selected = navigation_.selectedIndex();
  for (int index = 0; index < static_cast<int>(rows_.size()); ++index) {
    // An empty optional equals no index, so without a highlight all rows are deselected.
    rows_[static_cast<std::size_t>(index)]->setSelected(selected == index);
  }
}

void ToolListView::scrollToSelection() {
  const auto selected = navigation_.selectedIndex();
  if (!selected || *selected < 0 || *selected >= static_cast<int>(rows_.size())) return;
  const QWidget* row = rows_[static_cast<std::size_t>(*selected)];
  const int middle = row->y() + row->height() / 2;
  // A row at 300 with height 40 in a viewport of 200 gives 320 - 100 = 220. The scroll bar clamps
  // the value, so rows near either end stay off centre.
  verticalScrollBar()->setValue(middle - viewport()->height() / 2);
}

}  // namespace tolv::app
