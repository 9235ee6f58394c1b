/*
 * Builds the AI panel's widgets once and then keeps them in step with the model. Clicks, edits and
 * picks go to the model through its setters and its run, retry, cancel and copy calls; the model
 * answers with `changed`, and refresh() reads the whole state again and sets texts, visibility and
 * enabled flags from it. The inside of the result box is the one part that is rebuilt later, when
 * the result or the way it is laid out changes. Bindings and slots hold the model by reference, so
 * it has to outlive the view.
 */
#include "TolvType/Panels/ai_panel_view.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Service/lang_codes.h"
#include "TolvType/Panels/ai_panel_model.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_scroll_chrome.h"
#include "TolvType/Kit/we_segmented.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_editor.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"

namespace tolv::app {
namespace {

using Action = core::AiAssistant::Action;
using Mode = AiPanelModel::Mode;
using Kind = core::AccountSessionState::Kind;

constexpr int kGridColumns = 4;
constexpr qreal kSmallText = 11;
// Shared by the vertical and the scrolled form of the result, so the card has the same least
// height in both.
constexpr int kResultMinHeight = 80;

// Inside AiActionChip the plain name `text` finds QAbstractButton::text() instead, so there it
// means the chip's own label.
QString text(const char* key) { return QString::fromStdString(core::L10n::t(key)); }

// The status line's warning colour, the system orange of each appearance.
const ZaRI::DynamicColor& warningOrange() {
  // Created at the first call and kept for the life of the process, so handing out a reference is
  // fine. The colour for the current appearance is picked later, by resolved() in paintEvent.
  static const ZaRI::DynamicColor orange = ZaRI::dynamic(QColor(255, 149, 0), QColor(255, 159, 10));
  return orange;
}

// A binding to a published value of the model, observed through `changed`.
template <class T>
WeBinding<T> bound(AiPanelModel& model, std::function<T()> get, std::function<void(const T&)> set) {
  // T can't be deduced from the lambdas passed as `get` and `set`, so callers name it, as in
  // bound<Mode>(...).
  return WeBinding<T>(std::move(get), std::move(set),
                      [&model](QObject* context, std::function<void()> onChange) {
                        // `context` ends the connection when it is destroyed, so `onChange` can't
                        // run for a widget that is gone. The signal carries no argument:
                        // `onChange` runs after a change of any published value, not just the
                        // bound one.
                        QObject::connect(&model, &AiPanelModel::changed, context, std::move(onChange));
                      });
}

std::vector<std::pair<std::string, QString>> languageOptions() {
  std::vector<std::pair<std::string, QString>> options;
  // The code is what the picker hands back to the model's setter; the label is only what the user
  // reads.
  for (const auto& lang : core::LangCodes::translateLangs())
    options.emplace_back(lang.code, QString::fromStdString(lang.label));
  return options;
}

// The rounded card the result sits on, outlined in the button border.
class ResultBox final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    const auto palette = kitPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel pen is centred on its path, so the path is inset by half a pixel. In a box 100
    // wide it runs from 0.5 to 99.5 and the stroke covers 0 to 100, with nothing cut off at the
    // edges.
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    painter.fillPath(shape, resolved(palette.cardBG, *this));
    painter.strokePath(shape, QPen(resolved(palette.buttonBorder, *this), 1));
  }
};

}  // namespace

// The chip stores no selected state: it asks `isSelected` at each paint and size query. Nothing
// tells it when the answer changes, so its owner has to call update() and updateGeometry(), as
// AiPanelView::refresh() does.
AiActionChip::AiActionChip(const QString& label, std::function<bool()> isSelected, QWidget* parent)
    : QAbstractButton(parent), isSelected_(std::move(isSelected)) {
  installKitAccessibility();
  setText(label);
  // Reachable with Tab, but a mouse click leaves the focus where it was, for example in the
  // editor.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The weight depends on the selection, so choosing a chip can change the width of its label and
// with it the size hint.
QFont AiActionChip::labelFont() const {
  return kitSystemFont(11.5, isSelected() ? QFont::Medium : QFont::Normal);
}

QSize AiActionChip::sizeHint() const { return paddedTextSize(labelFont(), text(), QMarginsF(6, 5, 6, 5)); }

// A width of 10 lets the grid squeeze a chip below the width of its label, so long labels don't
// force the panel wider. The height is never given up.
QSize AiActionChip::minimumSizeHint() const { return {10, sizeHint().height()}; }

void AiActionChip::paintEvent(QPaintEvent*) {
  const auto palette = kitPalette();
  const bool selected = isSelected();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(rect()), 6),
                   resolved(selected ? palette.accent : palette.chipBG, *this));
  painter.setFont(labelFont());
  painter.setPen(resolved(selected ? palette.accentFg : palette.textPrimary, *this));
  painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// The widgets made here have no parent yet; they become children of the view when their layouts
// are added to `column`, which is installed on `this`. The make...() helpers create the remaining
// members, so all of them have to run before refresh(), which uses these pointers without a check.
AiPanelView::AiPanelView(AiPanelModel& model, std::function<std::string()> textBeforeCursor, QWidget* parent)
    : QWidget(parent),
      model_(model),
      textBeforeCursor_(std::move(textBeforeCursor)),
      modeSwitch_(new WeSegmented<Mode>(
          {{Mode::translate, text("ai.mode.translate")}, {Mode::writing, text("ai.mode.writing")}},
          bound<Mode>(
              model, [&model] { return model.mode(); },
              [&model](const Mode& mode) { model.setMode(mode); }))),
      inputLabel_(
          new WeText({}, ZaRI::uiFont(kSmallText, QFont::Normal), &ZaRI::ShellPalette::textSecondary)),
      grabButton_(new WeButton(text("ai.grabBefore"), WeButtonStyle{.compact = true})),
      editor_(new WeTextEditor(
          {},
          bound<QString>(
              model, [&model] { return QString::fromStdString(model.input()); },
              [&model](const QString& input) { model.setInput(input.toStdString()); }),
          {.label = {}, .fontSize = 14, .minHeight = 90, .maxHeight = QWIDGETSIZE_MAX, .autoFocus = false})),
      runButton_(new WeButton(text("ai.run"), WePrimaryButtonStyle{})),
      cancelButton_(new WeButton(text("common.cancel"), WeButtonStyle{})),
      accountText_(
          new WeText({}, ZaRI::uiFont(kSmallText, QFont::Normal), &ZaRI::ShellPalette::textSecondary)) {
  // Set on the view, and inherited by the children that set no direction of their own; the result
  // label does set one.
  setLayoutDirection(core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);

  auto* modeRow = new QHBoxLayout;
  modeRow->addStretch();
  modeRow->addWidget(modeSwitch_);
  modeRow->addStretch();

  auto* labelRow = new QHBoxLayout;
  labelRow->addWidget(inputLabel_);
  labelRow->addStretch();
  labelRow->addWidget(grabButton_);
  connect(grabButton_, &QAbstractButton::clicked, this, [this] {
    // No usable client text changes nothing, without a message.
    if (auto before = textBeforeCursor_(); !before.empty()) model_.setInput(std::move(before));
  });

  auto* actionRow = new QHBoxLayout;
  actionRow->addWidget(runButton_);
  actionRow->addWidget(cancelButton_);
  actionRow->addStretch();
  actionRow->addWidget(accountText_);
  // A disabled button takes no shortcut: nothing runs while busy or without
  // text. The editor would take the keys as a line break, so it hands them
  // over itself.
  runButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  editor_->textView()->installEventFilter(this);
  connect(runButton_, &QAbstractButton::clicked, this, [this] { model_.run(); });
  connect(cancelButton_, &QAbstractButton::clicked, this, [this] { model_.cancel(); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 4, 16, 16);
  column->setSpacing(10);
  column->addLayout(modeRow);
  column->addWidget(makeActionGrid());
  column->addWidget(makeLanguageRow());
  column->addLayout(labelRow);
  // The editor and the result section both have stretch 1 and share the spare height. While there
  // is no result its section is hidden and takes no space, so the editor gets the height.
  column->addWidget(editor_, 1);
  column->addLayout(actionRow);
  column->addWidget(makeStatusRow());
  column->addWidget(makeResultSection(), 1);
  column->addStretch(0);

  // The signal only reports later changes, so the call that follows is what shows the state the
  // model already has.
  connect(&model_, &AiPanelModel::changed, this, &AiPanelView::refresh);
  refresh();
}

QWidget* AiPanelView::makeActionGrid() {
  actionGrid_ = new QWidget;
  auto* grid = new QGridLayout(actionGrid_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);
  // The order of this table is the order of the chips on screen.
  const auto& actions = core::RawValues<Action>::rows;
  for (int index = 0; index < int(actions.size()); ++index) {
    const Action action = actions[std::size_t(index)].first;
    auto* chip = new AiActionChip(QString::fromStdString(core::AiAssistant::label(action)),
                                  [this, action] { return model_.selectedAction() == action; });
    connect(chip, &QAbstractButton::clicked, this, [this, action] { model_.setSelectedAction(action); });
    // Fills row by row: with 4 columns, index 3 ends the first row and index 5 lands in row 1,
    // column 1.
    grid->addWidget(chip, index / kGridColumns, index % kGridColumns);
    chips_.push_back(chip);
  }
  // Equal stretch lets the columns share the width evenly instead of following the length of their
  // labels.
  for (int column = 0; column < kGridColumns; ++column) grid->setColumnStretch(column, 1);
  return actionGrid_;
}

QWidget* AiPanelView::makeLanguageRow() {
  languageRow_ = new QWidget;
  auto* row = new QHBoxLayout(languageRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  // Looks at the script of the language's label, not at its code; a code with no entry counts as
  // not Mongolian.
  const auto isMongol = [](const std::string& code) {
    const auto lang = core::LangCodes::translateLang(code);
    return lang && ZaRI::containsMongolianScript(lang->label);
  };
  auto sources = languageOptions();
  // Detection is offered for the source only, as the first entry. A target has to be a definite
  // language, so its picker takes the plain list.
  sources.insert(sources.begin(), {std::string(core::LangCodes::mtAuto), text("ai.autoDetect")});
  sourcePicker_ =
      new WeDropdown<std::string>(text("ai.from"), std::move(sources),
                                  bound<std::string>(
                                      model_, [this] { return model_.sourceLang(); },
                                      [this](const std::string& code) { model_.setSourceLang(code); }),
                                  std::nullopt, isMongol);
  targetPicker_ =
      new WeDropdown<std::string>(text("ai.to"), languageOptions(),
                                  bound<std::string>(
                                      model_, [this] { return model_.targetLang(); },
                                      [this](const std::string& code) { model_.setTargetLang(code); }),
                                  std::nullopt, isMongol);
  const QFont small = ZaRI::uiFont(kSmallText, QFont::Normal);
  row->addWidget(new WeText(text("ai.from"), small, &ZaRI::ShellPalette::textSecondary));
  row->addWidget(sourcePicker_);
  row->addWidget(new WeText(text("ai.to"), small, &ZaRI::ShellPalette::textSecondary));
  row->addWidget(targetPicker_);
  row->addStretch();
  return languageRow_;
}

// Both follow-up buttons sit in the row from the start, and refresh() shows at most one of them.
// They are aligned to the top so that they stay beside the first line when a long status wraps.
QWidget* AiPanelView::makeStatusRow() {
  statusRow_ = new QWidget;
  auto* row = new QHBoxLayout(statusRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  statusText_ = new QLabel;
  statusText_->setWordWrap(true);
  statusText_->setFont(ZaRI::uiFont(kSmallText, QFont::Normal));
  signInButton_ = new WeButton(text("ai.err.reLogin"), WeButtonStyle{.compact = true});
  retryButton_ = new WeButton(text("common.retry"), WeButtonStyle{.compact = true});
  row->addWidget(statusText_, 1);
  row->addWidget(signInButton_, 0, Qt::AlignTop);
  row->addWidget(retryButton_, 0, Qt::AlignTop);
  // This button is visible only while the error action is reLogin, so here the call means signing
  // in. Retry goes straight to retry(), because it is also shown when there is no particular
  // follow-up.
  connect(signInButton_, &QAbstractButton::clicked, this, [this] { model_.handleErrorAction(); });
  connect(retryButton_, &QAbstractButton::clicked, this, [this] { model_.retry(); });
  return statusRow_;
}

QWidget* AiPanelView::makeResultSection() {
  resultSection_ = new QWidget;
  auto* column = new QVBoxLayout(resultSection_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(new WeText(text("ai.result"), ZaRI::uiFont(kSmallText, QFont::Normal),
                               &ZaRI::ShellPalette::textSecondary));
  // At least as high as what it shows, which is never lower than 80.
  resultBox_ = new ResultBox;
  // Left empty here and filled by showResult(), which relies on the box having a QVBoxLayout.
  auto* inside = new QVBoxLayout(resultBox_);
  inside->setContentsMargins(0, 0, 0, 0);
  column->addWidget(resultBox_, 1);
  auto* copyRow = new QHBoxLayout;
  copyRow->addStretch();
  copyButton_ = new WeButton(text("common.copy"), WeButtonStyle{});
  copyRow->addWidget(copyButton_);
  column->addLayout(copyRow);
  connect(copyButton_, &QAbstractButton::clicked, this, [this] { model_.copyOutput(); });
  return resultSection_;
}

// Runs after every change, each typed character included, so it derives everything from the model
// and may be repeated freely. The costly part, the result, is guarded by a comparison in
// showResult().
void AiPanelView::refresh() {
  const bool writing = model_.mode() == Mode::writing;
  const bool busy = model_.busy();
  actionGrid_->setVisible(writing);
  languageRow_->setVisible(!writing);
  // The selection lives in the model, so the chips have to be told: a new size because the font
  // weight may differ, and a repaint for the colours.
  for (auto* chip : chips_) {
    chip->updateGeometry();
    chip->update();
  }
  inputLabel_->setText(text(writing ? "ai.material" : "ai.source"));
  // Read from the label that was just set, so the spoken name switches between source and material
  // with the mode.
  editor_->textView()->setAccessibleName(inputLabel_->text());

  runButton_->setText(text(busy ? "ai.processing" : "ai.run"));
  // Input of only spaces and line breaks trims to nothing and leaves Run disabled. The same flag
  // decides about the shortcut and about the keys caught in eventFilter().
  runButton_->setEnabled(!busy && !core::trimmingWhitespaceAndNewlines(model_.input()).empty());
  cancelButton_->setVisible(busy);
  const auto& account = model_.accountState();
  switch (account.kind()) {
    case Kind::kSignedIn:
      accountText_->setText(text("account.loggedIn"));
      break;
    case Kind::kLoading:
      accountText_->setText(text("account.session.loading"));
      break;
    case Kind::kFailed:
      accountText_->setText(QString::fromStdString(account.requestError()->message));
      break;
    case Kind::kSignedOut:
      accountText_->clear();
      break;
  }
  // Signed out leaves the line empty, and it is then hidden rather than kept as a gap.
  accountText_->setVisible(!accountText_->text().isEmpty());

  const QString status = QString::fromStdString(model_.status());
  // Hiding the row hides its buttons too, so the button states set below count only while there is
  // a status text.
  statusRow_->setVisible(!status.isEmpty());
  statusText_->setText(status);
  const bool reLogin = model_.errorAction() == core::AiErrorAction::reLogin;
  signInButton_->setVisible(reLogin);
  // Retry needs an idle model and no result on show. A failure with an empty output offers it; the
  // same failure with an earlier result still visible does not.
  retryButton_->setVisible(!reLogin && !busy && model_.output().empty());

  resultSection_->setVisible(!model_.output().empty());
  showResult();
  // Brings on a paint of the view, where paintEvent() checks the status colour.
  update();
}

void AiPanelView::showResult() {
  const std::string& output = model_.output();
  const bool translating = model_.mode() == Mode::translate;
  const std::string& target = model_.targetLang();
  // The target language counts in translate mode only. With "mvf" left over as the target, a
  // writing result in Latin letters still runs horizontally. If `vertical` and `rtl` are both
  // true, vertical wins, because that branch returns first.
  const bool vertical = ZaRI::containsMongolianScript(output) || (translating && target == "mvf");
  // The two-letter "kk" is the Arabic-script service code; "kk_arab" is an
  // input language and says nothing about the script of a result.
  const bool rtl = ZaRI::containsRTLScript(output) || (translating && (target == "ug" || target == "kk"));
  // Without this, typing in the editor would rebuild the result each time and lose its text
  // selection and scroll position. All three values are compared, since a new target can change
  // the layout of an unchanged text.
  if (output == shownOutput_ && vertical == shownVertical_ && rtl == shownRTL_) return;
  shownOutput_ = output;
  shownVertical_ = vertical;
  shownRTL_ = rtl;
  // takeAt() only takes the item out of the layout; the widget would stay a visible child of the
  // box, so both are deleted. The deletion is immediate, which is why the two pointers are cleared
  // right after.
  while (QLayoutItem* item = resultBox_->layout()->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  verticalResult_ = nullptr;
  resultText_ = nullptr;
  if (output.empty()) return;
  const QString shown = QString::fromStdString(output);
  auto* inside = static_cast<QVBoxLayout*>(resultBox_->layout());
  if (vertical) {
    verticalResult_ = new MongolVerticalParagraph(shown, 16, 160);
    auto* padded = new QWidget;
    // The columns keep their own height; the box is never lower than 80.
    padded->setMinimumHeight(std::max(kResultMinHeight, verticalResult_->height() + 2 * 8));
    auto* holder = new QVBoxLayout(padded);
    // The top and bottom margins are the 2 * 8 in the minimum height above, so change them
    // together. A paragraph 200 high gives 216; one 40 high gives 56, which is raised to 80.
    holder->setContentsMargins(8, 8, 8, 8);
    holder->addWidget(verticalResult_, 0, Qt::AlignTop);
    holder->addStretch();
    inside->addWidget(padded);
    return;
  }
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the width of the viewport, which makes the label wrap. That matters
  // because the horizontal scroll bar is off and wider text could not be reached.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setMinimumHeight(kResultMinHeight);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setAutoFillBackground(false);
  auto* content = new QWidget;
  auto* padded = new QVBoxLayout(content);
  padded->setContentsMargins(8, 8, 8, 8);
  auto* label = new WeText(shown, ZaRI::preferredFont(output, 15), &ZaRI::ShellPalette::textPrimary);
  label->setWraps(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Only the label turns right to left for such a result; otherwise it follows the direction of
  // the interface.
  label->setLayoutDirection(rtl ? Qt::RightToLeft : layoutDirection());
  // Right means the right edge also inside a right-to-left interface.
  label->setAlignment((rtl ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeading) | Qt::AlignTop);
  padded->addWidget(label);
  padded->addStretch();
  scroll->setWidget(content);
  // The area fills what it scrolls by default; the card shows through here.
  content->setAutoFillBackground(false);
  weScrollChrome(content);
  inside->addWidget(scroll);
  resultText_ = label;
}

bool AiPanelView::eventFilter(QObject* watched, QEvent* event) {
  // Qt first offers a possible shortcut to the focused widget as ShortcutOverride. Accepting it
  // makes the same keys come back as an ordinary KeyPress, so both events have to be handled for
  // one press.
  const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
  if (watched != editor_->textView() || !key) return QWidget::eventFilter(watched, event);
  const auto& press = static_cast<const QKeyEvent&>(*event);
  // Enter on the numeric keypad also carries KeypadModifier, which is masked out so that
  // Ctrl+Enter works there too. Ctrl+Shift+Return doesn't match and goes on to the editor.
  const bool runKeys = (press.key() == Qt::Key_Return || press.key() == Qt::Key_Enter) &&
                       (press.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
  if (!runKeys) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::ShortcutOverride) {
    // Delivered as a key press to the editor, which hands it to Run below.
    event->accept();
  } else if (runButton_->isEnabled()) {
    // Goes through the button, so it takes the same path as a mouse click.
    runButton_->click();
  }
  // The keys are swallowed even while Run is disabled; otherwise the editor would insert a line
  // break.
  return true;
}

void AiPanelView::paintEvent(QPaintEvent*) {
  // The status colour follows the appearance at every paint; the palette
  // changes only when it differs, so this asks for no further paint.
  const QColor orange = resolved(warningOrange(), *this);
  // `statusText_` inherits no colour of its own for this, so the warning colour is written into
  // its palette, for the text role only.
  if (statusText_->palette().color(QPalette::WindowText) != orange) {
    QPalette palette = statusText_->palette();
    palette.setColor(QPalette::WindowText, orange);
    statusText_->setPalette(palette);
  }
}

}  // namespace tolv::app
