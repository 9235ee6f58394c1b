// The PDF row of the translation view's image mode.
#include <QHBoxLayout>

#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view.h"
#include "TolvType/Translate/translate_view_p.h"

namespace tolv::app {

using namespace translate_view;

// Builds the row once and leaves its state to refreshPdfRow, which sets the page label, the
// enabled buttons and whether the row shows at all.
QWidget* TranslateView::makePdfRow() {
  pdfRow_ = new QWidget;
  auto* row = new QHBoxLayout(pdfRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  previousPageButton_ = new WeButton(text("translate.pdf.prev"), WeButtonStyle{});
  // The caption font's figures are tabular, so the label keeps its width
  // from page to page.
  pageLabel_ = new WeText({}, captionFont(), &ZaRI::ShellPalette::textSecondary);
  pageLabel_->setObjectName(QStringLiteral("translate-pdf-page"));
  nextPageButton_ = new WeButton(text("translate.pdf.next"), WeButtonStyle{});
  translateAllButton_ = new WeButton(text("translate.pdf.all"), WeButtonStyle{});
  exportButton_ = new WeButton(text("translate.pdf.export"), WeButtonStyle{});
  row->addWidget(previousPageButton_);
  row->addWidget(pageLabel_);
  row->addWidget(nextPageButton_);
  row->addWidget(translateAllButton_);
  row->addWidget(exportButton_);
  row->addStretch();
  connect(previousPageButton_, &QAbstractButton::clicked, this, [this] { stepPdfPage(-1); });
  connect(nextPageButton_, &QAbstractButton::clicked, this, [this] { stepPdfPage(+1); });
  // One button both starts and stops the run over all pages; refreshPdfRow changes its title to
  // match.
  connect(translateAllButton_, &QAbstractButton::clicked, this, [this] { model_.togglePdfTranslateAll(); });
  connect(exportButton_, &QAbstractButton::clicked, this, [this] { model_.exportPdf(); });
  return pdfRow_;
}

// Without a document the row is hidden and its widgets keep their last state, which the next
// document's refresh replaces.
void TranslateView::refreshPdfRow() {
  const auto& pdf = model_.pdf();
  pdfRow_->setVisible(pdf.has_value());
  if (!pdf) return;
  const bool working = model_.recognizing() || model_.busy();
  // Pages count from 0. With 3 pages, page 0 disables this button, and page 2 disables the next
  // one because 2 + 1 < 3 is false.
  previousPageButton_->setEnabled(!working && pdf->current() > 0);
  pageLabel_->setText(QString::fromStdString(model_.pdfPageLabel()));
  nextPageButton_->setEnabled(!working && pdf->current() + 1 < pdf->count());
  if (pdf->runningAll()) {
    // Stopping must stay possible while the run keeps the model busy.
    translateAllButton_->setText(text("translate.pdf.stop"));
    translateAllButton_->setEnabled(true);
  } else {
    translateAllButton_->setText(text("translate.pdf.all"));
    // A run can start only when the model is idle, not blocked offline, and some page is still
    // pending.
    translateAllButton_->setEnabled(!working && !model_.offlineBlocked() && pdf->nextPending().has_value());
  }
  exportButton_->setEnabled(!working && pdf->hasResults());
}

// Repeats the busy test of refreshPdfRow, because the model can become busy between the last
// refresh and the click. The page is shown only if the model really moved, so a refused step
// changes nothing on screen.
void TranslateView::stepPdfPage(long long delta) {
  if (model_.recognizing() || model_.busy() || !model_.pdf()) return;
  if (model_.stepPdfPage(delta)) model_.showPdfPage();
}

}  // namespace tolv::app
