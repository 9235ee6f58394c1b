/*
 * Shows a batch recognition job as a window and keeps it in step with a BatchOcrModel, which holds
 * the pages, the language, the preview and the progress. The constructor builds the lasting frame
 * once; from then on the model's changed signal drives refresh(), which throws away and rebuilds
 * the varying parts instead of updating them in place. Clicks mostly go the other way, into the
 * model, and become visible when its signal comes back. The view keeps a little state of its own:
 * the tab shown, whether the text was copied, and a language change or page removal waiting for an
 * answer in the confirmation sheet. Whichever way that sheet closes, clearPending() ends the wait.
 */
#include "TolvType/Ocr/batch_ocr_view.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Offline/sdk_lang_map.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/Sheets/we_sheet_layer.h"
#include "TolvType/Kit/Sheets/we_sheet_modifier.h"
#include "TolvType/Kit/Sheets/we_sheet_title.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/system_clipboard.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_check_box.h"
#include "TolvType/Kit/we_progress_bar.h"
#include "TolvType/Kit/we_scroll_chrome.h"
#include "TolvType/Kit/we_segmented.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Ocr/batch_ocr_model.h"
#include "TolvType/Ocr/batch_ocr_view_rules.h"

namespace tolv::app {
namespace {

QString text(const char* key) { return QString::fromStdString(core::L10n::t(key)); }
QString text(const std::string& key) { return text(key.c_str()); }
QString withValue(const char* key, const QString& value) {
  // Every "%@" in the translated text is replaced: a text "%@ pages" with the value "12" gives "12
  // pages".
  return text(key).replace(QStringLiteral("%@"), value);
}

// Takes a widget out of the window for good. It goes on a later turn: the
// button being clicked may be the one replaced.
void discard(QWidget* widget) {
  // Hidden first, because a widget without a parent counts as a window of its own and must not
  // appear as one while it waits for deleteLater().
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

// Discards everything in a layout, nested layouts included.
void clear(QLayout* layout) {
  // takeAt(0) hands the item over to the caller, so each one is deleted here. The loop ends when
  // the layout is empty and takeAt returns null.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) discard(widget);
    // For a nested layout the item is the layout itself, so it has to be emptied before the delete
    // below. A spacer is neither widget nor layout and is just deleted.
    if (QLayout* inner = item->layout()) clear(inner);
    delete item;
  }
}

// Discards a pane's layout and everything in it.
void clearPane(QWidget* pane) {
  // The layout is deleted at once, unlike the widgets: a QWidget refuses a second layout while it
  // still has one, and callers install a new one right after this. A pane without a layout, as on
  // the first refresh, is left alone.
  if (QLayout* layout = pane->layout()) {
    clear(layout);
    delete layout;
  }
}

// A one-point line across the window in the theme's hairline colour.
class Rule final : public QWidget {
 public:
  explicit Rule(Qt::Orientation orientation) {
    if (orientation == Qt::Horizontal) {
      setFixedHeight(1);
      setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
      setFixedWidth(1);
      setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The colour is resolved at each paint, not stored, so a repaint takes up whatever the palette
    // gives at that moment.
    QPainter(this).fillRect(rect(), resolved(kitPalette().hairline, *this));
  }
};

// A rounded fill behind its content: the selected page row and the result.
class Plate final : public QWidget {
 public:
  Plate(qreal radius, bool filled) : radius_(radius), filled_(filled) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // An unfilled plate still takes its place and lays out its content, so a page row keeps the
    // same size whether or not it is selected.
    if (!filled_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), radius_), resolved(kitPalette().chipBG, *this));
  }

 private:
  qreal radius_;
  bool filled_;
};

// The page as large as the pane lets it be, in proportion and centred, drawn
// anew at every size.
class FittedImage final : public QWidget {
 public:
  explicit FittedImage(QImage image) : image_(std::move(image)) {
    // With the Ignored policy and a minimum of one pixel the image's own size has no say in the
    // layout: a large scan cannot push the pane wider, and the pane can shrink freely.
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintImageToFit(painter, image_, QRectF(rect()));
  }

 private:
  QImage image_;
};

// A chromeless button around a row's number, title and state.
class RowButton final : public QAbstractButton {
 public:
  RowButton() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); }
  // The button takes its size from the layout put inside it; before there is one, the size is
  // invalid, which Qt reads as no preference.
  QSize sizeHint() const override { return layout() != nullptr ? layout()->sizeHint() : QSize(); }

 protected:
  // QAbstractButton leaves painting to its subclasses, so this override is required. It stays
  // empty because the child widgets draw themselves.
  void paintEvent(QPaintEvent*) override {}
};

// The kit has no pictures for a page's state or the empty job; these draw
// them in its colours.
class StateMark final : public QWidget {
 public:
  enum class Kind { done, failed };
  explicit StateMark(Kind kind) : kind_(kind) { setFixedSize(16, 16); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the outline inside the 16-point square: the circle runs from 1.5 to 14.5,
    // and half of the 1.4 pen adds 0.7, so the ink starts at 0.8 and is not cut off.
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (kind_ == Kind::done) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(resolved(kitPalette().accent, *this));
      painter.drawEllipse(circle);
      painter.setPen(
          QPen(resolved(kitPalette().accentFg, *this), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.drawPolyline(QPolygonF({{4.8, 8.2}, {7.0, 10.4}, {11.2, 5.8}}));
    } else {
      const QColor red(255, 59, 48);
      painter.setPen(QPen(red, 1.4));
      painter.drawEllipse(circle);
      painter.setPen(QPen(red, 1.6, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(8, 4.8), QPointF(8, 8.8));
      painter.drawPoint(QPointF(8, 11.2));
    }
  }

 private:
  Kind kind_;
};

// A page outline inside the corners of a viewfinder.
class ViewfinderMark final : public QWidget {
 public:
  explicit ViewfinderMark(qreal size) { setFixedSize(QSize(int(size), int(size))); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = width();
    painter.setPen(QPen(resolved(kitPalette().textSecondary, *this), side / 18, Qt::SolidLine, Qt::RoundCap));
    const qreal corner = side * 0.22;
    const QRectF frame(side * 0.08, side * 0.08, side * 0.84, side * 0.84);
    // Each corner comes with the signs that point into the frame: the top right one has dx -1 and
    // dy 1, so its strokes run left and down.
    for (const auto& [at, dx, dy] : {std::tuple{frame.topLeft(), 1, 1},
                                     {frame.topRight(), -1, 1},
                                     {frame.bottomLeft(), 1, -1},
                                     {frame.bottomRight(), -1, -1}}) {
      painter.drawLine(at, at + QPointF(dx * corner, 0));
      painter.drawLine(at, at + QPointF(0, dy * corner));
    }
    const QRectF page(side * 0.3, side * 0.24, side * 0.4, side * 0.52);
    painter.drawRoundedRect(page, side / 24, side / 24);
    for (int line = 0; line < 3; ++line) {
      // The three lines lie at 30, 50 and 70 percent of the page's height. For a side of 42 the
      // page starts at 10.08 and is 21.84 high, which puts them at about 16.6, 21 and 25.4.
      const qreal y = page.top() + page.height() * (0.3 + 0.2 * line);
      painter.drawLine(QPointF(page.left() + side * 0.07, y), QPointF(page.right() - side * 0.07, y));
    }
  }
};

// The start button with nothing left to do is drawn faded.
void fade(QWidget* widget, double opacity) {
  // At full opacity no effect is installed, so nothing ever has to be taken off again: the start
  // button is built anew at each refresh. The widget owns the effect it is given.
  if (opacity >= 1.0) return;
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(opacity);
  widget->setGraphicsEffect(effect);
}

// Errors are in the system red in either appearance.
QLabel* redText(const QString& value, qreal size) {
  auto* label = new QLabel(value);
  label->setFont(kitSystemFont(size));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(255, 59, 48));
  label->setPalette(palette);
  label->setWordWrap(true);
  // Selectable, so that the user can copy the message.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// chooseFiles is called without a check by both import buttons, so it must hold a function. The
// model is kept by reference and has to outlive the view.
BatchOcrView::BatchOcrView(BatchOcrModel& model, std::function<void()> chooseFiles, QWidget* parent)
    : QWidget(parent),
      model_(model),
      chooseFiles_(std::move(chooseFiles)),
      showingResult_(std::make_shared<WeState<bool>>(false)),
      sheetCenter_(std::make_unique<WeSheetCenter>()),
      sheetShown_(std::make_shared<WeState<bool>>(false)),
      content_(new QWidget(this)) {
  // exportText() asks for its target through this function object rather than opening the dialog
  // itself. An empty optional stands for a cancelled dialog.
  askSavePath_ = [this](const QString& fileName) -> std::optional<std::filesystem::path> {
    const QString chosen =
        QFileDialog::getSaveFileName(this, QString(), fileName, QStringLiteral("Text (*.txt)"));
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
  };

  auto* top = new QWidget;
  auto* topRow = new QHBoxLayout(top);
  topRow->setContentsMargins(16, 16, 16, 16);
  topRow->setSpacing(12);
  addButton_ = new WeButton(QStringLiteral("+ ") + text("batchOcr.choose"), WeButtonStyle{});
  connect(addButton_, &QAbstractButton::clicked, this, [this] { chooseFiles_(); });
  pageCount_ = new WeText({}, kitSystemFont(13), &ZaRI::ShellPalette::textSecondary);
  std::vector<WeDropdown<std::string>::Option> languages;
  for (const auto code : core::SdkLangMap::downloadableLanguages()) {
    // A code that core::languageFrom() does not know has no name to show and is left out of the
    // list.
    if (const auto language = core::languageFrom(code))
      languages.emplace_back(std::string(code), QString::fromStdString(core::displayName(*language)));
  }
  // The dropdown keeps no language of its own. It reads the model's and sends a choice to
  // pickLanguage(), which may hold it back for confirmation; until then the getter goes on giving
  // the old language.
  languageDropdown_ = new WeDropdown<std::string>(
      text("batchOcr.language"), std::move(languages),
      WeBinding<std::string>([this] { return model_.language(); },
                             [this](const std::string& code) { pickLanguage(code); },
                             [this](QObject* context, std::function<void()> onChange) {
                               connect(&model_, &BatchOcrModel::changed, context, std::move(onChange));
                             }),
      150);
  // A lasting, empty place for the run button, which refreshTopBar() replaces. The widgets around
  // it are created once and only updated.
  runSlot_ = new QHBoxLayout;
  runSlot_->setContentsMargins(0, 0, 0, 0);
  topRow->addWidget(addButton_);
  topRow->addWidget(pageCount_);
  topRow->addStretch(1);
  topRow->addWidget(languageDropdown_);
  topRow->addLayout(runSlot_);

  // The order of the two pages matters: refresh() picks them by number, 0 for the empty state and
  // 1 for the list with the preview.
  middle_ = new QStackedWidget;
  emptyState_ = new QWidget;
  auto* split = new QWidget;
  auto* splitRow = new QHBoxLayout(split);
  splitRow->setContentsMargins(0, 0, 0, 0);
  splitRow->setSpacing(0);
  pageList_ = new QScrollArea;
  pageList_->setFixedWidth(kPageListWidth);
  pageList_->setWidgetResizable(true);
  pageList_->setFrameShape(QFrame::NoFrame);
  pageList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pageList_->setAutoFillBackground(false);
  pageList_->viewport()->setAutoFillBackground(false);
  preview_ = new QWidget;
  splitRow->addWidget(pageList_);
  splitRow->addWidget(new Rule(Qt::Vertical));
  splitRow->addWidget(preview_, 1);
  middle_->addWidget(emptyState_);
  middle_->addWidget(split);

  bottomBar_ = new QWidget;

  // Everything but the sheet layer lives in content_, which no layout manages: resizeEvent() gives
  // it the window's size.
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(top);
  column->addWidget(new Rule(Qt::Horizontal));
  column->addWidget(middle_, 1);
  column->addWidget(new Rule(Qt::Horizontal));
  column->addWidget(bottomBar_);

  // The confirmation sheet shows over this window, not over whichever view
  // shares the process's center.
  setWeSheetCenter(this, *sheetCenter_);
  weSheet(content_, WeBinding<bool>::to(sheetShown_), [this] { return sheet(); });
  // The kit closes the sheet by itself on Escape: nothing is confirmed then.
  sheetShown_->observe(this, [this] {
    // This also runs when clearPending() itself closes the sheet, but by then both values are
    // reset and nothing is left to do. After Escape they are still set, and are dropped here
    // without reaching the model.
    if (!sheetShown_->value() && (pendingLanguage_ || pendingRemoval_)) clearPending();
  });
  sheetLayer_ = new WeSheetLayer(*sheetCenter_, this);

  // Choosing a tab changes only this view's state, so the model sends no signal and the preview
  // pane has to be redrawn from here.
  showingResult_->observe(this, [this] { refreshPreview(); });
  // Connected before the first refresh() below, which may do no more than ask the model for a
  // preview and leave the drawing to this signal.
  connect(&model_, &BatchOcrModel::changed, this, &BatchOcrView::refresh);
  // A sign-in, a sign-out or another account stops the job under way.
  accountObserver_ = platform::NotificationCenter::local().addObserver(
      std::string(core::AccountTokenStore::didChangeNotification), nullptr,
      [self = QPointer<BatchOcrView>(this)](const auto&) {
        // The QPointer turns null once the view is destroyed, so a notification that still arrives
        // then does nothing.
        if (self) self->model_.cancel();
      },
      nullptr);
  // A reopened job arrives with its first page selected: draw its preview.
  refresh();
}

// Members such as sheetCenter_ are destroyed only after this body has run, so deleting the layer
// here lets it go while its center still exists.
BatchOcrView::~BatchOcrView() {
  platform::NotificationCenter::local().removeObserver(accountObserver_);
  // The layer refers to the center; it goes first.
  delete sheetLayer_;
}

void BatchOcrView::pickLanguage(const std::string& code) {
  // With nothing completed the change is made at once. With, say, 3 pages completed the code is
  // only remembered, and the model keeps its language until confirmSheet() runs.
  if (model_.completed() <= 0) {
    model_.changeLanguage(code);
    return;
  }
  // Set before the sheet is shown: the sheet's wording and the observer of sheetShown_ both depend
  // on the pending values.
  pendingLanguage_ = code;
  sheetShown_->set(true);
}

void BatchOcrView::removePage(const std::string& id) {
  const auto& pages = model_.pages();
  const auto found =
      std::find_if(pages.begin(), pages.end(), [&](const BatchOcrPage& page) { return page.id == id; });
  // An id that is no longer in the job is ignored.
  if (found == pages.end()) return;
  // The text decides, not the state: a page that holds any text needs a confirmation, even if its
  // last attempt failed, while one without text is removed directly.
  if (found->text.empty()) {
    model_.remove(id);
    return;
  }
  pendingRemoval_ = id;
  sheetShown_->set(true);
}

void BatchOcrView::confirmSheet() {
  // Local copies, so that whatever redrawing the model's change sets off cannot take the values
  // away while they are in use.
  const auto language = pendingLanguage_;
  const auto removal = pendingRemoval_;
  if (language) model_.changeLanguage(*language);
  if (removal) model_.remove(*removal);
  clearPending();
}

void BatchOcrView::cancelSheet() { clearPending(); }

void BatchOcrView::clearPending() {
  // The values are reset before the sheet is closed, because set(false) runs the observer from the
  // constructor, which acts on anything still pending. The check below skips the closing when the
  // sheet is already shut, as after Escape.
  pendingLanguage_.reset();
  pendingRemoval_.reset();
  if (sheetShown_->value()) sheetShown_->set(false);
}

void BatchOcrView::copyAll() {
  copyTextToClipboard(model_.resultText());
  // The button reads "copied" from here on, through later redraws too, until a new run is started.
  // The model has not changed, so the bottom bar is redrawn directly.
  copied_ = true;
  refreshBottomBar();
}

void BatchOcrView::exportText() {
  const auto target = askSavePath_(text("batchOcr.exportName"));
  // A cancelled dialog ends the export with no error.
  if (!target) return;
  // Whatever was there stays whole unless the new text is written in full.
  QSaveFile file(QString::fromStdString(target->string()));
  const std::string result = model_.resultText();
  // The steps stop at the first failure: write() is tried only on an open file and reports an
  // error as -1, and commit(), which puts the new file in place, runs only after a successful
  // write. The reason goes to the model's error, which the bottom bar shows in red.
  if (!file.open(QIODevice::WriteOnly) || file.write(result.data(), static_cast<qint64>(result.size())) < 0 ||
      !file.commit()) {
    model_.setError(file.errorString().toStdString());
  }
}

void BatchOcrView::prepareOffline() {
  // The function is optional; calling an empty std::function would throw.
  if (prepareOffline_) prepareOffline_();
}

void BatchOcrView::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), resolved(kitPalette().cardBG, *this));
}

void BatchOcrView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  content_->setGeometry(rect());
  // The layer has to stay above content_, or the sheet would be hidden behind it.
  sheetLayer_->raise();
}

void BatchOcrView::refresh() {
  // A new selection takes two passes. Going from page "a" to page "b" stores "b" and asks for its
  // preview, then returns; the model's changed signal calls refresh() again, the ids now match,
  // and everything is drawn. The id is stored before loadPreview() because a signal sent from
  // within that call would otherwise find the ids still different and load again without end.
  if (model_.selectedID() != lastSelected_) {
    lastSelected_ = model_.selectedID();
    model_.loadPreview();
    // The model redraws through its own change.
    return;
  }
  refreshTopBar();
  middle_->setCurrentIndex(model_.pages().empty() ? 0 : 1);
  refreshEmptyState();
  refreshPageList();
  refreshPreview();
  refreshBottomBar();
}

void BatchOcrView::refreshTopBar() {
  const auto controls = batchOcrControls(model_);
  addButton_->setEnabled(controls.addEnabled);
  pageCount_->setText(withValue("credits.pages", QString::number(controls.included)));
  languageDropdown_->setEnabled(controls.languageEnabled);
  // Only the slot's content goes, the layout itself stays in the top row. runButton_ is set to
  // null before the early return below, so it does not keep pointing at a discarded button.
  clear(runSlot_);
  runButton_ = nullptr;
  const auto& run = controls.run;
  if (run.kind == BatchOcrRunButton::Kind::none) return;
  // The style is fixed when the button is built, which is why it is replaced rather than
  // relabelled.
  runButton_ = run.primary ? new WeButton(text(run.titleKey), WePrimaryButtonStyle{})
                           : new WeButton(text(run.titleKey), WeButtonStyle{});
  runButton_->setEnabled(run.enabled);
  fade(runButton_, run.opacity);
  switch (run.kind) {
    case BatchOcrRunButton::Kind::stop:
      connect(runButton_, &QAbstractButton::clicked, this, [this] { model_.cancel(); });
      break;
    case BatchOcrRunButton::Kind::prepare:
      connect(runButton_, &QAbstractButton::clicked, this, [this] { prepareOffline(); });
      break;
    case BatchOcrRunButton::Kind::start:
      connect(runButton_, &QAbstractButton::clicked, this, [this] {
        // Reset before start(), so that a redraw set off by the run already offers to copy again.
        copied_ = false;
        model_.start();
      });
      break;
    // Ruled out by the return above; listed so that the switch names each kind.
    case BatchOcrRunButton::Kind::none:
      break;
  }
  runSlot_->addWidget(runButton_);
}

void BatchOcrView::refreshEmptyState() {
  // Rebuilt at every refresh, even while the stack shows the page list, so it is up to date when
  // the last page is removed.
  clearPane(emptyState_);
  emptyImportButton_ = nullptr;
  stopImportButton_ = nullptr;
  auto* column = new QVBoxLayout(emptyState_);
  column->setSpacing(18);
  column->addStretch(1);
  column->addWidget(new ViewfinderMark(42), 0, Qt::AlignHCenter);
  emptyImportButton_ = new WeButton(text("batchOcr.chooseImages"), WePrimaryButtonStyle{});
  emptyImportButton_->setObjectName(QStringLiteral("batch-ocr-empty-import"));
  emptyImportButton_->setEnabled(!model_.importing());
  connect(emptyImportButton_, &QAbstractButton::clicked, this, [this] { chooseFiles_(); });
  column->addWidget(emptyImportButton_, 0, Qt::AlignHCenter);
  // During an import the choose button stays visible but disabled, with a spinner and a stop
  // button below it. Stopping uses the same cancel() as a run; once the model reports that it is
  // stopping, the button is disabled and says so.
  if (model_.importing()) {
    column->addWidget(new WeSpinner(22, resolved(kitPalette().accent, *this), text("common.loading")), 0,
                      Qt::AlignHCenter);
    stopImportButton_ =
        new WeButton(text(model_.stopping() ? "batchOcr.stopping" : "batchOcr.stopImport"), WeButtonStyle{});
    stopImportButton_->setEnabled(!model_.stopping());
    connect(stopImportButton_, &QAbstractButton::clicked, this, [this] { model_.cancel(); });
    column->addWidget(stopImportButton_, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
}

QWidget* BatchOcrView::pageRow(const BatchOcrPage& page, int number) {
  auto* row = new Plate(7, model_.selectedID() == page.id);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 10, 8, 10);
  layout->setSpacing(8);
  // The handlers keep a copy of the id, because `page` refers into the model's list, which may
  // have changed by the time of a click.
  const std::string id = page.id;
  auto* include = new WeCheckBox(text("batchOcr.include"),
                                 WeBinding<bool>([included = page.included] { return included; },
                                                 [this, id](const bool& on) { model_.include(id, on); }),
                                 false);
  include->setEnabled(!model_.busy());
  include->setAccessibleName(withValue("batchOcr.includePage", QString::fromStdString(page.title())));
  layout->addWidget(include);

  auto* select = new RowButton;
  auto* label = new QHBoxLayout(select);
  label->setContentsMargins(0, 0, 0, 0);
  label->setSpacing(8);
  QFont numberFont = kitSystemFont(11);
  numberFont.setStyleHint(QFont::Monospace);
  auto* numberText = new WeText(QString::number(number), numberFont, &ZaRI::ShellPalette::textSecondary);
  numberText->setFixedWidth(26);
  numberText->setAlignment(Qt::AlignCenter);
  label->addWidget(numberText);
  auto* title =
      new WeText(QString::fromStdString(page.title()), kitSystemFont(12), &ZaRI::ShellPalette::textPrimary);
  title->setWraps(true);
  // Two lines of title at most: with a line spacing of 16 the label is no taller than 32, however
  // long the file name.
  title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2);
  label->addWidget(title, 1);
  using StateKind = BatchOcrPage::State::Kind;
  switch (page.state.kind) {
    // A page that has not been tried yet gets no mark.
    case StateKind::pending:
      break;
    case StateKind::recognizing: {
      auto* spinner = new WeSpinner(14, resolved(kitPalette().accent, *this), text("batchOcr.recognizing"));
      spinner->setFixedSize(16, 16);
      label->addWidget(spinner);
      break;
    }
    case StateKind::succeeded: {
      auto* mark = new StateMark(StateMark::Kind::done);
      mark->setAccessibleName(text("batchOcr.done"));
      label->addWidget(mark);
      break;
    }
    case StateKind::failed: {
      auto* mark = new StateMark(StateMark::Kind::failed);
      mark->setAccessibleName(text("batchOcr.failed"));
      label->addWidget(mark);
      break;
    }
  }
  connect(select, &QAbstractButton::clicked, this, [this, id] { model_.setSelectedID(id); });
  layout->addWidget(select, 1);
  return row;
}

void BatchOcrView::refreshPageList() {
  // Read before the rows are replaced and put back at the end, so that ticking a box far down the
  // list does not jump to the top.
  const int scrolled =
      pageList_->verticalScrollBar() != nullptr ? pageList_->verticalScrollBar()->value() : 0;
  auto* rows = new QWidget;
  rows->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(4);
  int number = 0;
  for (const auto& page : model_.pages()) column->addWidget(pageRow(page, ++number));
  column->addStretch(1);
  weScrollChrome(rows);
  // QScrollArea::setWidget() would delete the old rows on the spot, possibly while a button among
  // them is still handling its click. Taking them out first lets discard() delete them later.
  if (QWidget* old = pageList_->takeWidget()) discard(old);
  // setWidget() switches the widget's background fill on, so it has to be switched off again
  // afterwards.
  pageList_->setWidget(rows);
  // The list lies on the window's own fill.
  rows->setAutoFillBackground(false);
  pageList_->verticalScrollBar()->setValue(scrolled);
}

void BatchOcrView::refreshPreview() {
  clearPane(preview_);
  // The buttons these point to have just been discarded, and without a selected page no new ones
  // are made.
  moveUpButton_ = nullptr;
  moveDownButton_ = nullptr;
  removeButton_ = nullptr;
  auto* column = new QVBoxLayout(preview_);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  const auto page = model_.selectedPage();
  if (!page) return;
  const auto controls = batchOcrPageControls(model_, page->id);
  const std::string id = page->id;

  auto* header = new QHBoxLayout;
  QFont titleFont = kitSystemFont(13, QFont::DemiBold);
  auto* title =
      new WeText(QString::fromStdString(page->title()), titleFont, &ZaRI::ShellPalette::textPrimary);
  title->setElides(true);
  header->addWidget(title, 1);
  // Adds a button to the header and returns it, so the order of the calls below is the order on
  // screen. The glyph tells a screen reader little, hence the translated name, which serves as the
  // tooltip too.
  const auto headerButton = [&](const QString& glyph, const char* key, bool enabled, auto action) {
    auto* button = new WeButton(glyph, WeButtonStyle{});
    button->setAccessibleName(text(key));
    button->setToolTip(text(key));
    button->setEnabled(enabled);
    connect(button, &QAbstractButton::clicked, this, action);
    header->addWidget(button);
    return button;
  };
  moveUpButton_ =
      headerButton(QStringLiteral("↑"), "batchOcr.up", controls.moveUp, [this, id] { model_.move(id, -1); });
  moveDownButton_ = headerButton(QStringLiteral("↓"), "batchOcr.down", controls.moveDown,
                                 [this, id] { model_.move(id, 1); });
  removeButton_ =
      headerButton(QStringLiteral("−"), "batchOcr.remove", controls.remove, [this, id] { removePage(id); });
  column->addLayout(header);

  // Choosing a tab sets showingResult_, whose observer rebuilds this pane including these tabs.
  // The choice lives in the view, so it carries over when another page is selected.
  auto* tabs =
      new WeInlineSegmented<bool>({{false, text("batchOcr.preview")}, {true, text("batchOcr.result")}},
                                  WeBinding<bool>::to(showingResult_));
  tabs->setAccessibleName(text("batchOcr.result"));
  column->addWidget(tabs, 0, Qt::AlignHCenter);

  if (showingResult_->value()) {
    auto* plate = new Plate(8, true);
    auto* inside = new QVBoxLayout(plate);
    inside->setContentsMargins(12, 12, 12, 12);
    // Results in "mvf" are set in vertical columns. A page without text takes the other branch in
    // any language, so that the notice is drawn as ordinary horizontal text.
    if (model_.language() == "mvf" && !page->text.empty()) {
      inside->addWidget(new MongolVerticalParagraph(QString::fromStdString(page->text), 17, 360), 1,
                        Qt::AlignTop | Qt::AlignLeft);
    } else {
      const QString shown =
          page->text.empty() ? text("batchOcr.noResult") : QString::fromStdString(page->text);
      auto* body = new WeText(shown, ZaRI::preferredFont(page->text, 15), &ZaRI::ShellPalette::textPrimary);
      body->setWraps(true);
      body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
      body->setTextInteractionFlags(Qt::TextSelectableByMouse);
      auto* scroll = new QScrollArea;
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setWidgetResizable(true);
      scroll->viewport()->setAutoFillBackground(false);
      scroll->setWidget(body);
      scroll->setAutoFillBackground(false);
      // Turned off after setWidget(), which turns it on; otherwise the body would cover the
      // plate's rounded fill.
      body->setAutoFillBackground(false);
      weScrollChrome(body);
      inside->addWidget(scroll, 1);
    }
    column->addWidget(plate, 1);
  } else if (!model_.preview().isNull()) {
    // Tested before the loading flag, so an image that is already there is shown even if the model
    // still reports loading.
    column->addWidget(new FittedImage(model_.preview()), 1);
  } else if (model_.previewLoading()) {
    column->addStretch(1);
    column->addWidget(new WeSpinner(24, resolved(kitPalette().accent, *this), text("common.loading")), 0,
                      Qt::AlignCenter);
    column->addStretch(1);
  } else {
    // Reached with neither an image nor a load under way. If the model has no preview error
    // either, the label is empty and the pane looks blank.
    column->addStretch(1);
    auto* error = redText(QString::fromStdString(model_.previewError()), 13);
    error->setAlignment(Qt::AlignCenter);
    column->addWidget(error);
    column->addStretch(1);
  }
  // Placed after the choice of tab, so the failure shows below the preview as well as below the
  // result, next to any text the page still holds.
  if (page->state.kind == BatchOcrPage::State::Kind::failed)
    column->addWidget(redText(QString::fromStdString(page->state.message), 12));
}

void BatchOcrView::refreshBottomBar() {
  clearPane(bottomBar_);
  // Cleared first, since each of these is created below only under its own condition; null means
  // it is not on screen.
  bottomPrepareButton_ = nullptr;
  copyButton_ = nullptr;
  progressText_ = nullptr;
  const auto controls = batchOcrControls(model_);
  auto* column = new QVBoxLayout(bottomBar_);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  if (!model_.error().empty()) column->addWidget(redText(QString::fromStdString(model_.error()), 12));
  auto* actions = new QHBoxLayout;
  if (controls.bottomPrepare) {
    bottomPrepareButton_ = new WeButton(text("batchOcr.prepareOffline"), WeButtonStyle{});
    connect(bottomPrepareButton_, &QAbstractButton::clicked, this, [this] { prepareOffline(); });
    actions->addWidget(bottomPrepareButton_);
  }
  // The stretch is added with or without the prepare button, so copy and export keep to the right
  // edge.
  actions->addStretch(1);
  if (controls.copyExportShown) {
    copyButton_ = new WeButton(text(copied_ ? "batchOcr.copied" : "batchOcr.copyAll"), WeButtonStyle{});
    connect(copyButton_, &QAbstractButton::clicked, this, [this] { copyAll(); });
    auto* exportButton = new WeButton(text("batchOcr.export"), WeButtonStyle{});
    connect(exportButton, &QAbstractButton::clicked, this, [this] { exportText(); });
    actions->addWidget(copyButton_);
    actions->addWidget(exportButton);
  }
  column->addLayout(actions);
  if (controls.progressShown) {
    auto* progress = new QHBoxLayout;
    progress->setSpacing(12);
    // The bar takes all the width the text leaves. With 3 completed of 12 included pages it is
    // given 3 and 12; excluded pages do not count in the total.
    progress->addWidget(new WeProgressBar(controls.completed, controls.included, text("batchOcr.progress")),
                        1);
    QFont digits = kitSystemFont(12);
    digits.setStyleHint(QFont::Monospace);
    progressText_ = new WeText(QString::fromStdString(batchOcrProgressText(model_)), digits,
                               &ZaRI::ShellPalette::textPrimary);
    progress->addWidget(progressText_);
    column->addLayout(progress);
  }
}

QWidget* BatchOcrView::sheet() {
  // A pending removal picks the wording; otherwise the sheet asks about the language. That is why
  // the pending value must be in place before the sheet opens.
  const bool removal = pendingRemoval_.has_value();
  auto* sheet = new QWidget;
  sheet->setFixedWidth(380);
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(18);
  column->addWidget(weSheetTitle(text(removal ? "batchOcr.removeTitle" : "batchOcr.changeLanguage")));
  auto* body = new WeText(text(removal ? "batchOcr.removeBody" : "batchOcr.changeBody"), kitSystemFont(13),
                          &ZaRI::ShellPalette::textSecondary);
  body->setWraps(true);
  column->addWidget(body);
  auto* buttons = new QHBoxLayout;
  auto* cancel = new WeButton(text("common.cancel"), WeButtonStyle{});
  auto* confirm = new WeButton(text(removal ? "batchOcr.removeConfirm" : "batchOcr.changeConfirm"),
                               WePrimaryButtonStyle{});
  // Neither button closes the sheet itself: both handlers end in clearPending(), which does.
  connect(cancel, &QAbstractButton::clicked, this, [this] { cancelSheet(); });
  connect(confirm, &QAbstractButton::clicked, this, [this] { confirmSheet(); });
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  return sheet;
}

}  // namespace tolv::app
