/*
 * Swaps a whole new content widget into the layout at each rebuild, and gives subclasses a Close
 * button that acts on the sheet around it.
 */
#include "TolvType/Kit/Sheets/we_model_sheet.h"

#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/we_button.h"

namespace tolv::app {

WeModelSheet::WeModelSheet(int width, QWidget* parent) : QWidget(parent) {
  setFixedWidth(width);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void WeModelSheet::rebuild() {
  // The Close button may be the sender of the change: it goes later.
  if (content_ != nullptr) {
    // Hidden at once, the old content takes no room in the layout while it waits for deletion.
    content_->hide();
    content_->deleteLater();
  }
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(kSpacing);
  fill(*column, *content_);
  layout()->addWidget(content_);
}

WeButton* WeModelSheet::closeButton(QWidget& content) {
  auto* close =
      new WeButton(QString::fromStdString(core::L10n::t("common.close")), WeButtonStyle{}, &content);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  // The dismiss action is looked up at the click, since the button can be built before the sheet
  // sits in a card.
  connect(close, &WeButton::clicked, this, [this] { weSheetDismiss(this)(); });
  return close;
}

}  // namespace tolv::app
