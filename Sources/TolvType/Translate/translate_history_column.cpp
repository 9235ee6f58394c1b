/*
 * Shows the recent translations of a TranslateModel as clickable rows below a header with a
 * two-step clear. The model owns the data: its changed signal runs refresh, which sets the header
 * buttons and then lets showRows rebuild the list if the ids differ. In the other direction, a
 * click on a row hands its entry to the model's restore, and a confirmed clear empties the history
 * through the model. Rows are built once for their entry and not updated in place.
 */
#include "TolvType/Translate/translate_history_column.h"

#include <algorithm>
#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/ZaRI/shell_palette.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_scroll_chrome.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view_p.h"

namespace tolv::app {
namespace {

using translate_view::text;

constexpr qreal kVerticalMaxHeight = 120;

// Either sign is enough: text marked mvf stands vertically whatever its letters, and Mongolian
// script does so under any language.
bool isVertical(const std::string& lang, const std::string& shown) {
  return lang == "mvf" || ZaRI::containsMongolianScript(shown);
}

// A text line of a row, cut after two lines.
WeText* twoLines(const std::string& shown, qreal size, WeText::Ink ink) {
  auto* line = new WeText(QString::fromStdString(shown), QFont(), ink);
  QFont font = ZaRI::uiFont(size, QFont::Normal);
  line->setFont(font);
  line->setWraps(true);
  line->setMaximumLines(2);
  line->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  // The ignored width keeps a long text from widening the column; height for width then lets the
  // layout ask how tall the wrapped text is at the width it gets.
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  line->setSizePolicy(policy);
  return line;
}

}  // namespace

// For each of the two texts one pointer is set and the other stays null, so callers must test
// inputText() or verticalInput() before use. The choice is made here and lasts as long as the row.
HistoryRow::HistoryRow(TranslateHistoryItem item, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)) {
  installKitAccessibility();
  setFocusPolicy(Qt::TabFocus);
  // As tall as its texts wrap at the row's width.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // The action must not be empty, as calling an empty std::function throws. It also runs for
  // assistive tools, whose action goes through click().
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 6, 8, 6);
  column->setSpacing(2);
  // The source text is judged by the source language and the translation by the target language,
  // so one row can hold a horizontal and a vertical text.
  if (isVertical(item_.from, item_.input)) {
    verticalInput_ = new MongolVerticalParagraph(QString::fromStdString(item_.input), 14, kVerticalMaxHeight);
    column->addWidget(verticalInput_, 0, Qt::AlignLeading);
  } else {
    inputText_ = twoLines(item_.input, 12, &ZaRI::ShellPalette::textPrimary);
    column->addWidget(inputText_);
  }
  if (isVertical(item_.to, item_.output)) {
    verticalOutput_ =
        new MongolVerticalParagraph(QString::fromStdString(item_.output), 14, kVerticalMaxHeight);
    column->addWidget(verticalOutput_, 0, Qt::AlignLeading);
  } else {
    outputText_ = twoLines(item_.output, 11.5, &ZaRI::ShellPalette::textSecondary);
    column->addWidget(outputText_);
  }
  // The texts are decoration of the button: a click anywhere is the row's.
  for (auto* child : findChildren<QWidget*>()) {
    if (dynamic_cast<WeText*>(child) != nullptr) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

QString HistoryRow::accessibleTitle() const {
  return QString::fromStdString(item_.input) + QStringLiteral("\n") + QString::fromStdString(item_.output);
}

// paintEvent reads nothing but this flag, so each change of it needs an update() to become
// visible.
void HistoryRow::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void HistoryRow::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// Draws only the highlight, since the texts are child widgets that paint themselves. There is no
// base call because QAbstractButton leaves paintEvent pure virtual.
void HistoryRow::paintEvent(QPaintEvent*) {
  if (!hovering_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), resolved(ZaRI::sidebarHover(), *this));
}

TranslateHistoryColumn::TranslateHistoryColumn(TranslateModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      clearButton_(new WeButton(text("common.clear"), WeButtonStyle{.compact = true})),
      cancelClearButton_(new WeButton(text("common.cancel"), WeButtonStyle{.compact = true})),
      confirmClearButton_(new WeButton(text("common.clear"), WeButtonStyle{.compact = true})) {
  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 10, 12, 10);
  header->setSpacing(6);
  header->addWidget(new WeText(text("translate.history"), ZaRI::uiFont(12, QFont::DemiBold),
                               &ZaRI::ShellPalette::textSecondary));
  header->addWidget(new WeInfoTip(text("translate.history.tip"), 12));
  header->addStretch();
  header->addWidget(clearButton_);
  header->addWidget(cancelClearButton_);
  header->addWidget(confirmClearButton_);
  connect(clearButton_, &QAbstractButton::clicked, this, [this] { setConfirming(true); });
  connect(cancelClearButton_, &QAbstractButton::clicked, this, [this] { setConfirming(false); });
  connect(confirmClearButton_, &QAbstractButton::clicked, this, [this] { clearHistory(); });

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // The buttons and texts were made without a parent. Adding the header to the layout of this
  // widget makes them its children, which also settles who deletes them.
  column_->addLayout(header);
  connect(&model_, &TranslateModel::changed, this, &TranslateHistoryColumn::refresh);
  // The signal only tells of later changes, so the first state is shown by hand. This has to come
  // last, as refresh uses the buttons and column_.
  refresh();
}

void TranslateHistoryColumn::setConfirming(bool confirming) {
  confirmingClearHistory_ = confirming;
  refresh();
}

void TranslateHistoryColumn::clearHistory() {
  // The flag falls before the model is touched: a refresh started by its changed signal must
  // already see the question as answered. The refresh at the end covers the case that no signal
  // came.
  confirmingClearHistory_ = false;
  model_.setHistory({});
  model_.persistHistory({});
  refresh();
}

void TranslateHistoryColumn::refresh() {
  // An empty history hides all three buttons. Otherwise either the single clear is shown or the
  // pair that answers it, never both.
  const bool any = !model_.history().empty();
  clearButton_->setVisible(any && !confirmingClearHistory_);
  cancelClearButton_->setVisible(any && confirmingClearHistory_);
  confirmClearButton_->setVisible(any && confirmingClearHistory_);
  showRows();
}

void TranslateHistoryColumn::showRows() {
  std::vector<std::string> ids;
  for (const auto& item : model_.history()) ids.push_back(item.id);
  // The same ids in the same order keep the rows and with them the scroll position; a, b turning
  // into b, a rebuilds. The pointer test is for the first run, when an empty history equals the
  // empty shownIds_ although no filler exists yet.
  if ((list_ != nullptr || filler_ != nullptr) && ids == shownIds_) return;
  shownIds_ = ids;
  // Deleting the scroll area deletes the rows inside it, so rows_ must be cleared before anyone
  // reads it again. Deleted widgets leave column_ by themselves.
  delete list_;
  delete filler_;
  list_ = nullptr;
  filler_ = nullptr;
  rows_.clear();
  if (ids.empty()) {
    // With nothing below it the header would be spread over the whole height; the filler takes
    // that space.
    filler_ = new QWidget;
    column_->addWidget(filler_, 1);
    return;
  }
  list_ = new QScrollArea;
  list_->setFrameShape(QFrame::NoFrame);
  // The content follows the width of the viewport, so texts wrap instead of running out sideways,
  // where no scroll bar is offered.
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setAutoFillBackground(false);
  list_->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(8, 0, 8, 8);
  stack->setSpacing(4);
  for (const auto& item : model_.history()) {
    // The lambda holds its own copy of the entry and so does not depend on the model's list
    // staying unchanged.
    auto* row = new HistoryRow(item, [this, item] { model_.restore(item); });
    stack->addWidget(row);
    rows_.push_back(row);
  }
  // Takes the height left over by a few rows, which would otherwise be stretched to fill it.
  stack->addStretch();
  list_->setWidget(content);
  // Must follow setWidget, which switches the background fill of the content on. Without this line
  // the colour drawn by paintEvent would be covered.
  content->setAutoFillBackground(false);
  weScrollChrome(content);
  column_->addWidget(list_, 1);
}

void TranslateHistoryColumn::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), resolved(kitPalette().sidebarBG, *this));
}

}  // namespace tolv::app
