/*
 * Builds the translation interface from kit widgets and keeps it in step with one TranslateModel.
 * Controls write to the model, its changed signal runs refresh(), and refresh() reads the state
 * back into the widgets, so the click handlers touch no widget themselves. One editor and one
 * footer serve all three modes and are moved between the mode areas, while the result area is
 * rebuilt only when the output or the target language differs. Dragged files and pictures reach
 * the same handlers whether they are over the editor or elsewhere on the view.
 */
#include "TolvType/Translate/translate_view.h"

#include <utility>
#include <vector>

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Service/lang_codes.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/Sheets/we_sheet_layer.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_scroll_chrome.h"
#include "TolvType/Kit/we_segmented.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_editor.h"
#include "TolvType/Kit/we_tooltip_modifier.h"
#include "TolvType/Panels/result_destination.h"
#include "TolvType/Translate/translate_history_column.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view_p.h"

namespace tolv::app {
namespace {

using Mode = TranslateModel::Mode;
using namespace translate_view;

constexpr int kHistoryWidth = 200;
constexpr int kResultMinHeight = 120;

// The status line's warning colour, the system orange of each appearance.
const ZaRI::DynamicColor& warningOrange() {
  // Built once and shared. It holds both colours, and the caller resolves it against a widget to
  // get the one to draw.
  static const ZaRI::DynamicColor orange = ZaRI::dynamic(QColor(255, 149, 0), QColor(255, 159, 10));
  return orange;
}

// Keeps the order and the codes; only the labels are turned from UTF-8 into QString.
std::vector<std::pair<std::string, QString>> pickerOptions(
    const std::vector<std::pair<std::string, std::string>>& options) {
  std::vector<std::pair<std::string, QString>> shown;
  for (const auto& [code, label] : options) shown.emplace_back(code, QString::fromStdString(label));
  return shown;
}

// The accent outline over the editor while something is dragged over the
// view; it lets every click through.
class DropBorder final : public QWidget {
 public:
  // The border is a child of the widget it outlines, so that widget's own rect() serves as its
  // geometry, and it goes along when the editor is moved to another mode area. The event filter
  // makes it follow later size changes.
  explicit DropBorder(QWidget* over) : QWidget(over) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    over->installEventFilter(this);
    setGeometry(over->rect());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) setGeometry(static_cast<QWidget*>(watched)->rect());
    // False lets the watched widget handle its resize as usual.
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    strokeInside(painter, continuousRoundedRect(QRectF(rect()), 8), resolved(kitPalette().accent, *this), 2);
  }
};

}  // namespace

TranslateView::TranslateView(TranslateModel& model, bool allowsInsertion, QWidget* parent)
    : QWidget(parent),
      model_(model),
      allowsInsertion_(allowsInsertion),
      sheetCenter_(std::make_unique<WeSheetCenter>()) {
  // Read once, at construction. Child widgets inherit this direction unless they set their own, as
  // the result text does.
  setLayoutDirection(core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
  setAcceptDrops(true);

  // The binding converts between the editor's QString and the model's UTF-8 text in both
  // directions.
  editor_ =
      new WeTextEditor(text("translate.placeholder"),
                       bound<QString>(
                           model_, [this] { return QString::fromStdString(model_.input()); },
                           [this](const QString& input) { model_.setInput(input.toStdString()); }),
                       {.label = {}, .fontSize = 14, .minHeight = 90, .maxHeight = 160, .autoFocus = false});
  editorDropBorder_ = new DropBorder(editor_);
  // The editor takes dragged text itself; files and pictures are the view's.
  editor_->textView()->viewport()->installEventFilter(this);
  // Two objects are watched because drags arrive at the viewport while key presses arrive at the
  // text view. eventFilter() tells them apart by the watched pointer.
  editor_->textView()->installEventFilter(this);
  // Editor and footer belong to no layout yet. The first refresh() puts them into the area of the
  // current mode, so both must exist before it runs.
  footer_ = makeFooter();

  // All three areas sit in one column. refresh() shows one of them, and a hidden widget takes no
  // room in a Qt layout.
  auto* inputs = new QVBoxLayout;
  inputs->setContentsMargins(0, 0, 0, 0);
  inputs->setSpacing(0);
  inputs->addWidget(makeTextInput());
  inputs->addWidget(makeVoiceInput());
  inputs->addWidget(makeImageInput());

  auto* mainColumn = new QVBoxLayout;
  mainColumn->setContentsMargins(16, 16, 16, 16);
  mainColumn->setSpacing(10);
  mainColumn->addLayout(inputs);
  mainColumn->addWidget(makeResultCard(), 1);

  historyColumn_ = new TranslateHistoryColumn(model_);
  historyColumn_->setFixedWidth(kHistoryWidth);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addLayout(mainColumn, 1);
  body->addWidget(new Hairline(Qt::Vertical));
  body->addWidget(historyColumn_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeHeader());
  column->addWidget(new Hairline(Qt::Horizontal));
  column->addLayout(body, 1);

  // Kit sheets opened inside the view show over this view.
  setWeSheetCenter(this, *sheetCenter_);
  sheetLayer_ = new WeSheetLayer(*sheetCenter_, this);

  // Connected only now, when the widgets that refresh() dereferences exist. The direct call below
  // fills them for the first time without waiting for a change in the model.
  connect(&model_, &TranslateModel::changed, this, &TranslateView::refresh);
  refresh();
}

// Left to Qt, the layer would be deleted by the QWidget base destructor, which runs after the
// members, sheetCenter_ among them, are destroyed. Deleting a child early also takes it off its
// parent's list, so it is not deleted twice.
TranslateView::~TranslateView() {
  // The layer refers to the center; it goes first.
  delete sheetLayer_;
}

// The automatic choice is no language in itself, so it falls through to the detected one and,
// before anything is detected, to the model's concrete source. With "de" picked, a detected "fr"
// is ignored; with the automatic choice it is returned.
std::string TranslateView::effectiveSourceLang(const TranslateModel& model) {
  if (model.sourceLang() != core::LangCodes::mtAuto) return model.sourceLang();
  if (model.detected()) return *model.detected();
  return model.concreteSourceLang();
}

QFont TranslateView::resultFont(const std::string& targetLang) {
  // A code that names no known language falls back to the system font at the same size.
  if (const auto language = core::languageFrom(targetLang))
    return FontProvider::shared().ctFont(*language, 15);
  return FontProvider::systemFont(15);
}

QWidget* TranslateView::makeHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 2, 16, 10);
  row->setSpacing(10);
  modeSwitch_ = new WeInlineSegmented<Mode>(
      {{Mode::text, text("translate.mode.text")},
       {Mode::voice, text("translate.mode.voice")},
       {Mode::image, text("translate.mode.image")}},
      bound<Mode>(
          model_, [this] { return model_.mode(); }, [this](const Mode& mode) { model_.setMode(mode); }));
  sourcePicker_ = new WeDropdown<std::string>(text("ai.from"), pickerOptions(model_.sourceOptions()),
                                              bound<std::string>(
                                                  model_, [this] { return model_.sourceLang(); },
                                                  [this](const std::string& code) {
                                                    // The setter has to come first, because
                                                    // languagePicked() starts a translation with the
                                                    // languages the model holds at that moment.
                                                    model_.setSourceLang(code);
                                                    languagePicked();
                                                  }));
  targetPicker_ = new WeDropdown<std::string>(text("ai.to"), pickerOptions(model_.targetOptions()),
                                              bound<std::string>(
                                                  model_, [this] { return model_.targetLang(); },
                                                  [this](const std::string& code) {
                                                    model_.setTargetLang(code);
                                                    languagePicked();
                                                  }));
  auto* swap = new SymbolButton("arrow.left.arrow.right", 11, &ZaRI::ShellPalette::textSecondary,
                                text("translate.swap"));
  swap->setFixedSize(22, 22);
  WeTooltipModifier::apply(swap, text("translate.swap"));
  // Swapping does not pass through languagePicked(); whether a translation follows is left to the
  // model.
  connect(swap, &QAbstractButton::clicked, this, [this] { model_.swapLanguages(); });
  swapButton_ = swap;

  row->addWidget(modeSwitch_);
  // The expanding spacer pushes the pickers to the trailing edge and keeps at least 8 pixels
  // between them and the mode switch.
  row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  row->addWidget(sourcePicker_);
  row->addWidget(swapButton_);
  row->addWidget(targetPicker_);
  return header;
}

void TranslateView::languagePicked() {
  // Picking is a deliberate act: no debounce. An open PDF retranslates its
  // page through the language setter instead.
  if (!model_.pdf()) model_.translate();
}

QWidget* TranslateView::makeFooter() {
  auto* footer = new QWidget;
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  clearButton_ = new WeButton(text("common.clear"), WeButtonStyle{.compact = true});
  translateButton_ = new WeButton(text("translate.title"), WeButtonStyle{});
  row->addWidget(clearButton_);
  // Keeps the tip and the translate button at the trailing edge also while the clear button is
  // hidden for an empty input.
  row->addStretch();
  row->addWidget(new WeInfoTip(text("translate.input.tip"), 12));
  row->addWidget(translateButton_);
  connect(clearButton_, &QAbstractButton::clicked, this, [this] { model_.clear(); });
  connect(translateButton_, &QAbstractButton::clicked, this, [this] { model_.translate(); });
  return footer;
}

// Only an empty column is made here; placeSharedInput() fills it when text mode is current.
QWidget* TranslateView::makeTextInput() {
  textInput_ = new QWidget;
  textSlot_ = new QVBoxLayout(textInput_);
  textSlot_->setContentsMargins(0, 0, 0, 0);
  textSlot_->setSpacing(8);
  return textInput_;
}

QWidget* TranslateView::makeResultCard() {
  auto* card = new QWidget;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(makeStatusRow());

  resultBox_ = new RoundedSurface(&ZaRI::ShellPalette::cardBG, &ZaRI::ShellPalette::buttonBorder);
  resultBox_->setMinimumHeight(kResultMinHeight);
  // showResult() empties and refills this layout, so nothing else may be kept in it.
  auto* inside = new QVBoxLayout(resultBox_);
  inside->setContentsMargins(0, 0, 0, 0);
  column->addWidget(resultBox_, 1);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch();
  copyButton_ = new WeButton(text("common.copy"), WeButtonStyle{});
  actions->addWidget(copyButton_);
  connect(copyButton_, &QAbstractButton::clicked, this, [this] { model_.copyOutput(); });
  // Without insertion the button stays null, and both refresh() and eventFilter() test for that
  // before they use it.
  if (allowsInsertion_) {
    insertButton_ = new WeButton(text("translate.confirmInsert"), WePrimaryButtonStyle{});
    // A disabled button takes no shortcut. The editor would take the keys as
    // a line break, so it hands them over itself.
    insertButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    actions->addWidget(insertButton_);
    connect(insertButton_, &QAbstractButton::clicked, this, [this] { model_.translateAndInsert(); });
  }
  column->addLayout(actions);
  return card;
}

// Builds the line with its parts in place; refresh() decides which of them are visible, and
// applyStatusInk() colours the text.
QWidget* TranslateView::makeStatusRow() {
  statusRow_ = new QWidget;
  auto* row = new QHBoxLayout(statusRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  statusSpinner_ = new WeSpinner(12, resolved(kitPalette().accent, *this), {});
  statusText_ = new QLabel;
  statusText_->setWordWrap(true);
  statusText_->setFont(captionFont());
  signInButton_ = new WeButton(text("ai.err.reLogin"), WeButtonStyle{.compact = true});
  retryButton_ = new WeButton(text("common.retry"), WeButtonStyle{.compact = true});
  row->addWidget(statusSpinner_);
  row->addWidget(statusText_, 1);
  row->addWidget(signInButton_, 0, Qt::AlignTop);
  row->addWidget(retryButton_, 0, Qt::AlignTop);
  // Both act through the model: sign-in for a lapsed account, and the last
  // run again for any other failure.
  connect(signInButton_, &QAbstractButton::clicked, this, [this] { model_.handleErrorAction(); });
  connect(retryButton_, &QAbstractButton::clicked, this, [this] { model_.handleErrorAction(); });
  return statusRow_;
}

// Reads the whole state on each change instead of asking what changed. This stays cheap where it
// matters because placeSharedInput() and showResult() return early when they have nothing new to
// do.
void TranslateView::refresh() {
  const Mode mode = model_.mode();
  const bool busy = model_.busy();
  const bool recognizing = model_.recognizing();
  textInput_->setVisible(mode == Mode::text);
  voiceInput_->setVisible(mode == Mode::voice);
  imageInput_->setVisible(mode == Mode::image);
  placeSharedInput();
  editorDropBorder_->setVisible(model_.dropTargeted());

  clearButton_->setVisible(!model_.input().empty());
  translateButton_->setText(text(busy ? "ai.processing" : "translate.title"));
  // Text of nothing but spaces and line breaks cannot be translated, yet it can be cleared: for an
  // input of two spaces the clear button shows while this one is disabled.
  translateButton_->setEnabled(!busy && !core::trimmingWhitespaceAndNewlines(model_.input()).empty());

  micIndicator_->update();
  holdButton_->setEnabled(!busy && !recognizing);
  showTranscript();
  recognizingSpinner_->setVisible(recognizing);
  dropZone_->refresh();
  refreshPdfRow();

  const QString status = QString::fromStdString(model_.status());
  // The row as a whole depends on the status text, so with an empty status the spinner stays out
  // of sight even while work runs.
  statusRow_->setVisible(!status.isEmpty());
  statusSpinner_->setVisible(busy || recognizing);
  statusText_->setText(status);
  applyStatusInk();
  const auto action = model_.errorAction();
  // The action has one value at a time, so at most one of the two buttons shows.
  signInButton_->setVisible(action == core::AiErrorAction::reLogin);
  // A retry needs something to send and nothing in progress. It is also withheld once there is
  // output, so a failure that left some text on screen offers no retry.
  retryButton_->setVisible(action == core::AiErrorAction::retryOnly && !busy && model_.output().empty() &&
                           !model_.input().empty() && !model_.recording());

  showResult();
  copyButton_->setEnabled(!model_.output().empty());
  if (insertButton_ != nullptr) {
    insertButton_->setText(
        text(model_.replacingSelection() ? "translate.confirmReplace" : "translate.confirmInsert"));
    const auto& destination = model_.destination();
    // Needs a finished, fresh result and a destination that exists and is still current, with no
    // delivery under way. The null test must stay ahead of isCurrent(). This state also decides
    // whether Ctrl+Return in the editor does anything, since eventFilter() asks the button.
    insertButton_->setEnabled(!busy && model_.hasFreshOutput() && destination && destination->isCurrent() &&
                              !model_.deliveryInFlight());
  }
  update();
}

void TranslateView::placeSharedInput() {
  const int mode = static_cast<int>(model_.mode());
  // Moving the editor on every model change would disturb typing, so it happens only when the mode
  // differs. placedFor_ starts out empty, which makes the first call place the widgets whatever
  // the mode.
  if (placedFor_ == mode) return;
  placedFor_ = mode;
  // Removing a widget from a layout that does not hold it does nothing, so all four places are
  // cleared without looking up the previous one.
  for (auto* slot : {textSlot_, voiceSlot_, imageEditorSlot_, imageFooterSlot_}) {
    slot->removeWidget(editor_);
    slot->removeWidget(footer_);
  }
  switch (model_.mode()) {
    case Mode::text:
      textSlot_->addWidget(editor_);
      textSlot_->addWidget(footer_);
      break;
    case Mode::voice:
      voiceSlot_->addWidget(editor_);
      voiceSlot_->addWidget(footer_);
      break;
    case Mode::image:
      // Image mode has a separate place for each of the two; the other modes put the footer
      // directly below the editor.
      imageEditorSlot_->addWidget(editor_);
      imageFooterSlot_->addWidget(footer_);
      break;
  }
}

void TranslateView::showResult() {
  const std::string& output = model_.output();
  const std::string& target = model_.targetLang();
  // Many model changes leave the result alone, and rebuilding it then would lose the reader's
  // selection and scroll position. resultShown_ covers the first call: an empty output equals the
  // initial shownOutput_, and the placeholder might otherwise not be built.
  if (resultShown_ && output == shownOutput_ && target == shownTarget_) return;
  resultShown_ = true;
  shownOutput_ = output;
  shownTarget_ = target;
  // takeAt() hands the item over to the caller, and deleting a layout item does not delete its
  // widget, so both are deleted. Taking index 0 until it returns null empties the layout.
  while (QLayoutItem* item = resultBox_->layout()->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // The widgets behind these pointers were just deleted. Clearing them all also lets the accessors
  // return null for the forms not shown now.
  emptyResult_ = nullptr;
  resultText_ = nullptr;
  verticalResult_ = nullptr;
  resultScroll_ = nullptr;
  auto* inside = static_cast<QVBoxLayout*>(resultBox_->layout());
  // With no output there is only the centred hint, and the three other pointers stay null.
  if (output.empty()) {
    emptyResult_ = new WeText(text("translate.empty"), captionFont(), &ZaRI::ShellPalette::textSecondary);
    emptyResult_->setAlignment(Qt::AlignCenter);
    inside->addWidget(emptyResult_);
    return;
  }
  const QString shown = QString::fromStdString(output);
  // This target is set in vertical columns by a widget of its own, so resultText_ stays null and
  // no wrapping label is made.
  if (target == "mvf") {
    // Columns run left to right whatever the interface's direction.
    auto* holder = new QWidget;
    holder->setLayoutDirection(Qt::LeftToRight);
    auto* padded = new QVBoxLayout(holder);
    padded->setContentsMargins(10, 16, 10, 16);
    verticalResult_ = new MongolVerticalParagraph(shown, 17, 220);
    verticalResult_->setLayoutDirection(Qt::LeftToRight);
    // Qt mirrors AlignLeft in a right-to-left widget; the direction set on the holder keeps it at
    // the left here.
    padded->addWidget(verticalResult_, 0, Qt::AlignTop | Qt::AlignLeft);
    padded->addStretch();
    // The paragraph is a scroll area itself, so resultScroll() has an answer for this form too.
    resultScroll_ = verticalResult_;
    inside->addWidget(holder);
    return;
  }
  resultScroll_ = new QScrollArea;
  resultScroll_->setFrameShape(QFrame::NoFrame);
  // The content takes the width of the viewport, which makes the label wrap at that width. That is
  // why the horizontal scroll bar can be off.
  resultScroll_->setWidgetResizable(true);
  resultScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  resultScroll_->setAutoFillBackground(false);
  resultScroll_->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  auto* padded = new QVBoxLayout(content);
  padded->setContentsMargins(10, 10, 10, 10);
  auto* label = new WeText(shown, resultFont(target), &ZaRI::ShellPalette::textPrimary);
  label->setWraps(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Qt swaps left and right alignment in a right-to-left widget, and AlignAbsolute turns that off.
  // A right-to-left target therefore ends up at the right edge in either interface, while any
  // other target takes the interface's direction and starts at its leading edge.
  const bool rtl = readsRightToLeft(target);
  label->setLayoutDirection(rtl ? Qt::RightToLeft : layoutDirection());
  // Right-to-left text keeps to the right edge, also in a right-to-left
  // interface.
  label->setAlignment((rtl ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeading) | Qt::AlignTop);
  padded->addWidget(label);
  padded->addStretch();
  // setWidget() switches the content's background fill on, so switching it off has to come after
  // this call.
  resultScroll_->setWidget(content);
  // The area fills what it scrolls by default; the card shows through here.
  content->setAutoFillBackground(false);
  weScrollChrome(content);
  inside->addWidget(resultScroll_);
  resultText_ = label;
}

void TranslateView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the sheet layer above its sibling widgets, so that an open sheet is not covered by them.
  sheetLayer_->raise();
}

namespace {

// Decides whether a drag belongs to the view. Plain text has neither URLs nor an image and stays
// with the editor. A dragged web link does count, as any URL will do here; handleDrop() has the
// last word on whether the data is usable.
bool carriesFileOrPicture(const QMimeData* data) {
  return data != nullptr && (data->hasUrls() || data->hasImage());
}

}  // namespace

void TranslateView::dragEnterEvent(QDragEnterEvent* event) {
  if (!carriesFileOrPicture(event->mimeData())) return event->ignore();
  // Qt sends the moves and the drop only to a widget that accepted the enter event.
  event->acceptProposedAction();
  model_.setDropTargeted(true);
}

void TranslateView::dragMoveEvent(QDragMoveEvent* event) {
  if (carriesFileOrPicture(event->mimeData())) event->acceptProposedAction();
}

void TranslateView::dragLeaveEvent(QDragLeaveEvent*) { model_.setDropTargeted(false); }

void TranslateView::dropEvent(QDropEvent* event) {
  // A drop is not followed by a leave event, so the highlight is switched off here as well, and
  // before the drop is handled, so that it goes whatever the outcome.
  model_.setDropTargeted(false);
  if (event->mimeData() != nullptr && model_.handleDrop(*event->mimeData())) {
    event->acceptProposedAction();
  } else {
    // Tells the source of the drag that nothing was taken.
    event->ignore();
  }
}

// Serves two purposes: over the editor's viewport it passes drags of files and pictures to the
// view's own handlers, and on the text view it turns Ctrl+Return into a click on the insert
// button. Returning true keeps the event from the editor; everything else goes on to the base
// class.
bool TranslateView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_->textView()->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
        if (!carriesFileOrPicture(static_cast<QDragEnterEvent*>(event)->mimeData())) break;
        // The handler accepts or ignores this same event object, so Qt sees its answer although
        // the event was meant for the viewport.
        dragEnterEvent(static_cast<QDragEnterEvent*>(event));
        return true;
      case QEvent::DragMove:
        if (!carriesFileOrPicture(static_cast<QDragMoveEvent*>(event)->mimeData())) break;
        dragMoveEvent(static_cast<QDragMoveEvent*>(event));
        return true;
      case QEvent::DragLeave:
        // A leave event carries no data to inspect, so the model's flag tells whether the drag was
        // the view's. If it is not set, a text drag is leaving and the editor has to hear of it to
        // tidy up.
        if (!model_.dropTargeted()) break;
        dragLeaveEvent(static_cast<QDragLeaveEvent*>(event));
        return true;
      case QEvent::Drop:
        if (!carriesFileOrPicture(static_cast<QDropEvent*>(event)->mimeData())) break;
        dropEvent(static_cast<QDropEvent*>(event));
        return true;
      default:
        break;
    }
    return QWidget::eventFilter(watched, event);
  }
  const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
  // Where there is no insert button, Ctrl+Return is left to the editor like any other key.
  if (watched != editor_->textView() || !key || insertButton_ == nullptr)
    return QWidget::eventFilter(watched, event);
  const auto& press = static_cast<const QKeyEvent&>(*event);
  // Enter on the number pad also carries the keypad modifier, which is masked out. Ctrl with
  // keypad Enter thus leaves just Control and matches, while Ctrl+Shift+Return leaves two
  // modifiers and does not.
  const bool insertKeys = (press.key() == Qt::Key_Return || press.key() == Qt::Key_Enter) &&
                          (press.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
  if (!insertKeys) return QWidget::eventFilter(watched, event);
  // Qt sends ShortcutOverride before it looks for a shortcut. Accepting it keeps the button's own
  // shortcut from firing as well, so one key press gives one click.
  if (event->type() == QEvent::ShortcutOverride) {
    // Delivered as a key press to the editor, which hands it on below.
    event->accept();
  } else if (insertButton_->isEnabled()) {
    insertButton_->click();
  }
  // The keys are swallowed even when the button is disabled, so they do not put a line break into
  // the input.
  return true;
}

// Needed in two places: refresh() calls it when work starts or ends, and paintEvent() when the
// appearance may have changed without any change in the model.
void TranslateView::applyStatusInk() {
  // The palette changes only when the colour differs, so this asks for no
  // further paint when called from one.
  const bool working = model_.busy() || model_.recognizing();
  const QColor ink = working ? resolved(kitPalette().textSecondary, *this) : resolved(warningOrange(), *this);
  if (statusText_->palette().color(QPalette::WindowText) != ink) {
    QPalette palette = statusText_->palette();
    palette.setColor(QPalette::WindowText, ink);
    statusText_->setPalette(palette);
  }
}

void TranslateView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The view paints its own background, so areas not covered by a child widget have the card
  // colour too.
  painter.fillRect(rect(), resolved(kitPalette().cardBG, *this));
  // The colours follow the appearance at every paint.
  applyStatusInk();
}

}  // namespace tolv::app
