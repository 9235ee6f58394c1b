/*
 * Lays out the list of a language's backup versions from the model's current values and builds it
 * anew on each `changed` signal. `fill` chooses between the scrolling `versionList` and a one-line
 * `placeholder`, and adds the title above and the Close button below. The sheet keeps no copy of
 * the history, so the model alone decides what is shown.
 */
#include "TolvType/Settings/Backup/backup_history_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Settings/Backup/backup_tab_model.h"
#include "TolvType/Kit/Sheets/we_sheet_title.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_divider.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Settings/service_time_text.h"

namespace tolv::app {
namespace {

using core::L10n;
using Palette = ZaRI::ShellPalette;

constexpr qreal kListRadius = 8;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// The versions' background: a chip-coloured rounded panel.
class VersionList final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // The colour is resolved at each paint, so a changed appearance takes effect with the next
  // repaint.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), kListRadius), resolved(kitPalette().chipBG, *this));
  }
};

// The row is made without a parent; adding it to the list's layout gives it one, and with that an
// owner.
QWidget* versionRow(const BackupTabModel::HistoryItem& item) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->addWidget(new WeText(serviceTimeText(item.createdAt), kitSystemFont(12.5), &Palette::textPrimary));
  // The stretch takes the spare width, which puts the time at the left edge and the size at the
  // right.
  layout->addStretch();
  layout->addWidget(new WeText(qtext(BackupTabModel::sizeText(item.sizeBytes)),
                               ZaRI::uiFont(11, QFont::Normal), &Palette::textSecondary));
  return row;
}

QWidget* versionList(const std::vector<BackupTabModel::HistoryItem>& history) {
  auto* list = new VersionList;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (std::size_t index = 0; index < history.size(); ++index) {
    // Dividers stand only between rows: three versions give three rows and two dividers.
    if (index > 0) rows->addWidget(new WeDivider);
    rows->addWidget(versionRow(history[index]));
  }
  auto* scroller = new QScrollArea;
  scroller->setWidget(list);
  // The list follows the viewport's width. This matters because the horizontal bar is off, and a
  // wider list would hide the sizes with no way to reach them.
  scroller->setWidgetResizable(true);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller->viewport()->setAutoFillBackground(false);
  scroller->setMinimumHeight(BackupHistorySheet::kListMinHeight);
  scroller->setMaximumHeight(BackupHistorySheet::kListMaxHeight);
  return scroller;
}

// `busy` picks the spinner and the wording together, so an empty history reads as loading while a
// call runs and as empty otherwise.
QWidget* placeholder(bool busy) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 16, 0, 16);
  layout->setSpacing(8);
  if (busy) layout->addWidget(new WeSpinner(14, resolved(kitPalette().accent, *row), QString()));
  layout->addWidget(new WeText(qtext(L10n::t(busy ? "common.loading" : "sync.history.empty")),
                               ZaRI::uiFont(11, QFont::Normal), &Palette::textSecondary));
  layout->addStretch();
  return row;
}

}  // namespace

BackupHistorySheet::BackupHistorySheet(BackupTabModel& model, QWidget* parent)
    : WeModelSheet(kWidth, parent), model_(model) {
  // Called here and not left to the base constructor, where the virtual `fill` would not yet reach
  // this class; `model_` is bound by now as well.
  rebuild();
  connect(&model_, &BackupTabModel::changed, this, &BackupHistorySheet::rebuild);
}

void BackupHistorySheet::fill(QVBoxLayout& column, QWidget& content) {
  const auto& language = model_.historySheet();
  // The model may name no language, for example after an account change has reset it; the title
  // then gets an empty name instead of reading an empty optional.
  column.addWidget(weSheetTitle(
      qtext(L10n::t("sync.history.title", language ? core::displayName(*language) : std::string()))));
  // Versions at hand win over the busy state, so they stay visible while another call runs.
  // `openHistory` clears them first, which is why a newly opened sheet begins with the
  // placeholder.
  if (!model_.history().empty()) {
    column.addWidget(versionList(model_.history()));
  } else {
    column.addWidget(placeholder(model_.busy()));
  }
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(closeButton(content));
  column.addLayout(bottom);
}

}  // namespace tolv::app
