/*
 * Builds a scrolling page whose single column is centred and capped in width. A private layout on
 * the host widget turns the viewport's width into a column width, asks the column for its height
 * at that width and reports the sum with the margins, which gives the scroll area its range. The
 * title goes into the column first and later content is stacked below it, while the background is
 * painted on the viewport and does not scroll.
 */
#include "TolvType/Kit/we_page.h"

#include <algorithm>

#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/we_scroll_chrome.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {
namespace {

constexpr int kMaxColumnWidth = 700;
constexpr int kSide = 30;
constexpr int kTop = 24;
constexpr int kBottom = 28;

// Lays out one column of at most kMaxColumnWidth, centred, with the page's
// margins; its height follows the column's height for that width.
class CentredColumnLayout final : public QLayout {
 public:
  explicit CentredColumnLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
  // QLayout leaves its items to the subclass. Deleting the item frees the layout's wrapper, not
  // the column widget, which belongs to the host.
  ~CentredColumnLayout() override { delete item_; }

  void addItem(QLayoutItem* item) override {
    // The layout holds a single item, so a second one replaces and frees the first.
    delete item_;
    item_ = item;
  }
  int count() const override { return item_ != nullptr ? 1 : 0; }
  QLayoutItem* itemAt(int index) const override { return index == 0 ? item_ : nullptr; }
  QLayoutItem* takeAt(int index) override {
    if (index != 0) return nullptr;
    // Ownership passes to the caller, and clearing item_ keeps the destructor from deleting it
    // again.
    return std::exchange(item_, nullptr);
  }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    if (item_ == nullptr) return kTop + kBottom;
    const int column = columnWidth(width);
    const int height =
        item_->hasHeightForWidth() ? item_->heightForWidth(column) : item_->sizeHint().height();
    return height + kTop + kBottom;
  }
  QSize sizeHint() const override {
    const QSize inner = item_ != nullptr ? item_->sizeHint() : QSize();
    return {std::min(inner.width(), kMaxColumnWidth) + 2 * kSide, inner.height() + kTop + kBottom};
  }
  QSize minimumSize() const override {
    const QSize inner = item_ != nullptr ? item_->minimumSize() : QSize();
    return {inner.width() + 2 * kSide, inner.height() + kTop + kBottom};
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    if (item_ == nullptr) return;
    const int column = columnWidth(rect.width());
    // At a width of 1000 the column is 700 and x is 30 + (1000 - 60 - 700) / 2 = 150; at 500 the
    // column is 440 and x stays 30.
    const int x = rect.x() + kSide + (rect.width() - 2 * kSide - column) / 2;
    // The column keeps its own height: a page shorter than the window leaves
    // the room below its content empty instead of stretching its cards.
    const int height =
        item_->hasHeightForWidth() ? item_->heightForWidth(column) : item_->sizeHint().height();
    item_->setGeometry(QRect(x, rect.y() + kTop, column, std::max(0, height)));
  }

 private:
  // The lower bound of 0 matters below a width of 60, where the side margins alone would make the
  // column negative.
  static int columnWidth(int width) { return std::clamp(width - 2 * kSide, 0, kMaxColumnWidth); }

  QLayoutItem* item_ = nullptr;
};

}  // namespace

WePage::WePage(const QString& title, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // The host takes on the viewport's width, which the centring needs; otherwise it would keep its
  // own size.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  auto* host = new QWidget;
  auto* centred = new CentredColumnLayout(host);
  column_ = new QWidget;
  auto* stack = new QVBoxLayout(column_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(12);
  stack->setAlignment(Qt::AlignTop);
  title_ = new WeText(title, ZaRI::uiFont(22, QFont::Bold), &ZaRI::ShellPalette::textPrimary);
  title_->setContentsMargins(0, 0, 0, 6);
  title_->setWraps(true);
  stack->addWidget(title_);
  centred->addWidget(column_);
  // setWidget turns on the host's background filling, so filling has to be switched off after this
  // call.
  setWidget(host);
  // The page colour is painted on the viewport, under the whole content.
  host->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  weScrollChrome(host);
}

// Relies on the layout the constructor gave column_; pieces appear in the order they are added.
void WePage::add(QWidget* content) { column_->layout()->addWidget(content); }

void WePage::paintEvent(QPaintEvent*) {
  // A scroll area's paint events are for its viewport, so the painter must open on that and not on
  // the page.
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), resolved(kitPalette().contentBG, *this));
}

}  // namespace tolv::app
