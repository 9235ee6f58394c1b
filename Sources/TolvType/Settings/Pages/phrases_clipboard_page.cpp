/*
 * Builds the page of phrases and clipboard clips, and the sheet that adds or edits a phrase.
 * Widgets hold almost no state: slots compare a shape text and build their part again when it
 * differs, so an edit runs from a button to the model or a store, then to a changed signal or a
 * WeState, and back into new rows. Phrases are read from the model, while clips come from a
 * snapshot that has to be refreshed after each change to the history. Rows can be replaced while
 * their own action is running, so button actions hang on the page and capture their data by value.
 */
#include "TolvType/Settings/Pages/phrases_clipboard_page.h"

#include <utility>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/Sheets/we_sheet_modifier.h"
#include "TolvType/Kit/Sheets/we_sheet_title.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/system_clipboard.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_segmented.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_editor.h"
#include "TolvType/Kit/we_text_field.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;
using Sub = PhrasesClipPage::Sub;

// Counted in user-perceived characters, while the shortcut limit below counts bytes; those are the
// same as characters there, since only ASCII letters and digits are kept.
constexpr std::size_t kPhraseTextLength = 500;
constexpr std::size_t kShortcutLength = 16;
const QColor kWarning(255, 149, 0);

// The first `count` user-perceived characters of `text`, and whether any
// were left over.
std::pair<QString, bool> leadingCharacters(const QString& text, std::size_t count) {
  // Works on grapheme boundaries so that a cut never splits a surrogate pair or parts a base
  // letter from its combining marks. For "abc" and a count of 2 the finder stops at position 2,
  // giving "ab" and true; for a count of 3 it stops at 3, the end, giving "abc" and false.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  std::size_t seen = 0;
  while (seen < count && finder.toNextBoundary() != -1) ++seen;
  // The text ran out before the count was reached, so it is returned whole. The finder's position
  // is of no use here, because the last step found no boundary.
  if (seen < count) return {text, false};
  const qsizetype end = finder.position();
  return {text.left(end), end < text.size()};
}

WeText* captionText(const QString& text) {
  return new WeText(text, ZaRI::uiFont(11, QFont::Normal), &ZaRI::ShellPalette::textSecondary);
}

// The action is tied to `context` as well as to the button, so it is dropped when either of them
// is destroyed. The rows pass the page, which outlives the rows it builds.
WeButton* rowButton(const QString& title, QObject* context, std::function<void()> action) {
  auto* button = new WeButton(title, WeButtonStyle{.compact = true});
  QObject::connect(button, &WeButton::clicked, context, std::move(action));
  return button;
}

// A vertical Mongolian text with its caption, the trailing space and the
// buttons, as the rows of Mongolian phrases and clips show them.
QWidget* mongolRow(QWidget* handle, const QString& text, const QString& caption, QWidget* buttons) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 10, 16, 10);
  line->setSpacing(12);
  // The handle is optional: clips and phrases that cannot be reordered pass null and the text
  // column moves to the leading edge.
  if (handle) line->addWidget(handle, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  column->addWidget(new MongolVerticalParagraph(text, 15, 84), 0, Qt::AlignLeading);
  if (!caption.isEmpty()) column->addWidget(captionText(caption), 0, Qt::AlignLeading);
  line->addLayout(column);
  line->addSpacing(12);
  line->addStretch(1);
  line->addWidget(buttons, 0, Qt::AlignVCenter);
  return row;
}

// A phrase row that can be dragged onto another to take its place, while
// the phrases show in stored order.
class PhraseRow final : public QWidget {
 public:
  // Fading is decided once, here, from the page's drag state. A row therefore fades or recovers
  // only by being built again, which is why the list's shape includes the id of the dragged
  // phrase.
  PhraseRow(PhrasesClipPage& page, core::UserPhrase phrase, bool reorderable, QWidget* content)
      : page_(page), phrase_(std::move(phrase)), reorderable_(reorderable) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setAcceptDrops(reorderable);
    if (page.draggingPhrase() && page.draggingPhrase()->id == phrase_.id) {
      auto* faded = new QGraphicsOpacityEffect(this);
      faded->setOpacity(0.4);
      setGraphicsEffect(faded);
    }
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressedAt_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    // A press becomes a drag only after the pointer has moved the platform's start distance with
    // the left button held, so a slightly shaky click does not start one.
    if (!reorderable_ || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
      return QWidget::mouseMoveEvent(event);
    // The list is rebuilt while the drag runs, this row with it: only the
    // page outlives the drag.
    PhrasesClipPage& page = page_;
    page.beginDrag(phrase_);
    // The page is the drag's parent, since the row that started it may be replaced before the drag
    // ends.
    auto* drag = new QDrag(&page);
    auto* item = new QMimeData;
    // The id only gives the drag a text, which dragEnterEvent asks for. Which phrase moves is
    // taken from the page's drag state, so a text dragged in from elsewhere reorders nothing.
    item->setText(QString::fromStdString(phrase_.id));
    drag->setMimeData(item);
    // Blocks until the drag is over, while the enter, move and drop events of the rows are still
    // delivered. The page's drag state therefore has to be set before this call.
    drag->exec(Qt::MoveAction);
    // A drag that ends anywhere but on a row leaves no faded row behind.
    if (page.draggingPhrase()) page.dropped();
  }

  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!event->mimeData()->hasText()) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The reordering happens here, on entering a row, so the list rearranges under the pointer
    // during the drag.
    page_.dragEntered(phrase_);
  }

  void dragMoveEvent(QDragMoveEvent* event) override {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  }

  // The order has already been changed by the rows entered on the way, so a drop only ends the
  // drag. Leaving the list without dropping does not restore the earlier order.
  void dropEvent(QDropEvent* event) override {
    event->setDropAction(Qt::MoveAction);
    event->accept();
    page_.dropped();
  }

 private:
  PhrasesClipPage& page_;
  core::UserPhrase phrase_;
  bool reorderable_;
  QPoint pressedAt_;
};

// Joins everything a phrase row shows into one text, in list order, so that a move changes the
// shape as well as an edit. The separators keep neighbouring fields apart: without them text "ab"
// with shortcut "c" would equal text "a" with shortcut "bc", and the list would not be built
// again.
std::string phrasesShape(const std::vector<core::UserPhrase>& phrases) {
  std::string shape;
  for (const auto& p : phrases)
    shape += p.id + '\x1f' + p.text + '\x1f' + p.shortcut + (p.pinned ? "\x1fP" : "") + '\x1e';
  return shape;
}

}  // namespace

// A text of exactly 120 characters is returned without the mark; one of 121 gives 120 characters
// and the mark, so the result can be one character longer than the limit.
std::string PhrasesClipPage::shownClipText(std::string_view text) {
  const auto [shown, cut] = leadingCharacters(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), kShownClipLength);
  return shown.toStdString() + (cut ? "\u2026" : "");
}

std::string PhrasesClipPage::phraseCaption(const core::UserPhrase& phrase) {
  std::string caption;
  if (phrase.pinned) caption = core::L10n::t("phrase.pinned");
  if (!phrase.shortcut.empty()) {
    if (!caption.empty()) caption += " \u00b7 ";
    caption += core::L10n::t("phrase.shortcutBadge", phrase.shortcut);
  }
  return caption;
}

// Goes byte by byte, which is enough because no byte of a multi-byte UTF-8 character falls in the
// accepted ranges. "Ab-9é" becomes "ab9". The limit is tested against what was kept, so dropped
// characters do not use it up.
std::string PhrasesClipPage::shortcutFieldText(std::string_view typed) {
  std::string kept;
  for (const char c : typed) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) && kept.size() < kShortcutLength)
      kept += lower;
  }
  return kept;
}

std::string PhrasesClipPage::phraseFieldText(std::string_view typed) {
  return leadingCharacters(QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size())),
                           kPhraseTextLength)
      .first.toStdString();
}

PhrasesClipPage::PhrasesClipPage(SettingsModel& model, QWidget* parent)
    : PhrasesClipPage(model, Services{}, parent) {}

// `clipboard_` is chosen from the member `services_`, as the parameter has already been moved
// from. This relies on `services_` being declared before `clipboard_` in the class, because
// members are initialised in that order.
PhrasesClipPage::PhrasesClipPage(SettingsModel& model, Services services, QWidget* parent)
    : QWidget(parent),
      model_(model),
      services_(std::move(services)),
      clipboard_(services_.clipboard ? *services_.clipboard : core::ClipboardHistory::shared()) {
  // Filled in once so that the clip rows can call `copy` without a test. `toggleClipboardPanel`
  // gets no default and is tested at its button.
  if (!services_.copy) {
    services_.copy = [](const std::string& text) { copyTextToClipboard(text); };
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new WePage(localized("nav.phrasesClip"));
  layout->addWidget(page);

  auto* segments = hStack({nullptr,
                           new WeSegmented<Sub>({{Sub::phrases, localized("phrase.tab")},
                                                 {Sub::clipboard, localized("menu.clipboard")}},
                                                WeBinding<Sub>::to(sub_)),
                           nullptr},
                          0);
  segments->layout()->setContentsMargins(0, 0, 0, 4);
  page->add(segments);
  // The shape names only the section, so other changes of the model leave the section's widgets in
  // place. The lists and messages inside follow the model through slots of their own.
  page->add(followingSlot(
      model, [this] { return std::string(sub_->value() == Sub::phrases ? "phrases" : "clipboard"); },
      [this] { return sub_->value() == Sub::clipboard ? clipboardSection() : phrasesSection(); }, *sub_));
  page->add(cardOf({switchRow(model, "panel.emoji.title", Key::emojiPanel)}));
  endPage(*page);

  // While the page is hidden a request stays pending in the model, and showEvent answers it when
  // the page appears.
  connect(&model, &SettingsModel::changed, this, [this] {
    if (isVisible()) answerSheetRequest();
  });
  // The sheet and the phrases section show the same model message. Clearing it on closing keeps a
  // failed save from lingering under the list or greeting the next sheet.
  addSheet_->observe(this, [this] {
    if (!addSheet_->value() && !model_.phraseMessage().empty()) model_.setPhraseMessage({});
  });
  weSheet(this, WeBinding<bool>::to(addSheet_), [&model] { return new PhraseAddSheet(model); });
}

void PhrasesClipPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored, and do not count as opening the page.
  if (event->spontaneous()) return;
  refreshClipItems();
  answerSheetRequest();
}

void PhrasesClipPage::answerSheetRequest() {
  // The request is withdrawn before the sheet opens, so it is answered once, and a call that
  // arrives again through the changed signal stops at this test. The section is switched first so
  // that the sheet opens over the phrases.
  if (!model_.phraseSheetRequested()) return;
  model_.setPhraseSheetRequested(false);
  sub_->set(Sub::phrases);
  addSheet_->set(true);
}

// The page does not observe the history itself, so every action here that alters it has to call
// this afterwards, or the list and the clear button keep showing the old snapshot.
void PhrasesClipPage::refreshClipItems() { clipItems_->set(clipboard_.list()); }

void PhrasesClipPage::beginDrag(const core::UserPhrase& phrase) { dragging_->set(phrase); }

void PhrasesClipPage::dragEntered(const core::UserPhrase& target) {
  const auto& dragged = dragging_->value();
  // There is no dragged phrase when the drag did not start on this page. The dragged phrase's own
  // row can also come under the pointer once a move has rearranged the list, and it must not be
  // moved onto itself.
  if (!dragged || dragged->id == target.id) return;
  model_.movePhrase(*dragged, target);
}

void PhrasesClipPage::dropped() { dragging_->set(std::nullopt); }

QWidget* PhrasesClipPage::phrasesSection() {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  const QString recentTitle = localized("phrase.recentFirst");
  column->addWidget(cardOf({
      switchRow(model_, "phrase.injectFirst", Key::phraseInCandidates),
      new WeRow(recentTitle, {}, new WeSwitch(recentTitle, model_.binding(Key::phraseRecentFirst))),
  }));
  // Besides the phrases, the shape carries "R" or "S", because the handles appear only in stored
  // order, and the id being dragged, because that row is faded. Leaving either out would keep
  // stale rows on screen.
  column->addWidget(followingSlot(
      model_,
      [this] {
        return phrasesShape(model_.phrases()) + (model_.setting(Key::phraseRecentFirst) ? "R" : "S") +
               (dragging_->value() ? dragging_->value()->id : std::string());
      },
      [this] { return phraseList(); }, *dragging_));

  auto* importSystem = new WeButton(localized("phrase.importSystem"), WeButtonStyle{});
  connect(importSystem, &WeButton::clicked, section, [this] { model_.importSystemPhrases(); });
  auto* importTSV = new WeButton(localized("phrase.importTSV"), WeButtonStyle{});
  connect(importTSV, &WeButton::clicked, section, [this] { model_.importPhrasesTSV(); });
  auto* exportTSV = new WeButton(localized("phrase.exportTSV"), WeButtonStyle{});
  connect(exportTSV, &WeButton::clicked, section, [this] { model_.exportPhrasesTSV(); });
  auto* add = new WeButton(localized("common.add"), WePrimaryButtonStyle{});
  connect(add, &WeButton::clicked, section, [this] {
    // The model is prepared before the sheet opens, since the sheet picks its title and button
    // text from the model when it is constructed.
    model_.beginAddPhrase({});
    addSheet_->set(true);
  });
  // The slot itself is always in the row, even while its builder gives no widget for an empty
  // message, so the null entry after it remains the flexible space that pushes the buttons to the
  // trailing edge.
  auto* message = new ModelSlot(
      model_, [this] { return model_.phraseMessage(); },
      [this]() -> QWidget* {
        if (model_.phraseMessage().empty()) return nullptr;
        return captionText(QString::fromStdString(model_.phraseMessage()));
      });
  column->addWidget(hStack({message, nullptr, importSystem, importTSV,
                            new WeInfoTip(localized("phrase.import.tip"), 12), exportTSV, add},
                           10));
  return section;
}

QWidget* PhrasesClipPage::phraseList() {
  const auto& phrases = model_.phrases();
  if (phrases.empty()) return cardOf({new WeRow(localized("phrase.empty"))});
  std::vector<QWidget*> rows;
  for (const auto& phrase : phrases) rows.push_back(phraseRow(phrase));
  return cardOf(rows);
}

QWidget* PhrasesClipPage::phraseRow(const core::UserPhrase& phrase) {
  // With recent phrases first, the shown order is not the stored one and dropping onto a row would
  // have no clear meaning, so handles and drops are both switched off.
  const bool reorderable = !model_.setting(Key::phraseRecentFirst);
  const QString caption = QString::fromStdString(phraseCaption(phrase));
  auto* context = this;
  // Pinning and deleting write straight to the phrase store, past the model. The model has to read
  // the phrases again for the list's shape to change.
  const auto reread = [this] { model_.rereadPhrases(); };
  auto* buttons = hStack({rowButton(localized("phrase.edit"), context,
                                    [this, phrase] {
                                      model_.beginEditPhrase(phrase);
                                      addSheet_->set(true);
                                    }),
                          rowButton(localized(phrase.pinned ? "phrase.unpin" : "phrase.pin"), context,
                                    [this, phrase, reread] {
                                      // The new value is the opposite of what the row was built
                                      // with. That stays right because the pinned mark is part of
                                      // the shape, so a changed phrase gets a new row and a new
                                      // button.
                                      model_.phraseStore().setPinned(phrase.id, !phrase.pinned);
                                      reread();
                                    }),
                          rowButton(localized("common.delete"), context,
                                    [this, phrase, reread] {
                                      const bool confirmed =
                                          model_.confirm({.title = core::L10n::t("common.delete"),
                                                          .message = phrase.text,
                                                          .confirm = core::L10n::t("common.delete"),
                                                          .cancel = core::L10n::t("common.cancel"),
                                                          .intent = ConfirmationIntent::destructive,
                                                          .field = std::nullopt});
                                      if (!confirmed) return;
                                      model_.phraseStore().remove(phrase.id);
                                      reread();
                                    })},
                         6);
  const QString text = QString::fromStdString(phrase.text);
  QWidget* content = nullptr;
  if (ZaRI::containsMongolianScript(phrase.text)) {
    auto* handle =
        reorderable ? new WeSymbol("line.3.horizontal", 13, &ZaRI::ShellPalette::textSecondary) : nullptr;
    if (handle) handle->setFixedWidth(18);
    content = mongolRow(handle, text, caption, buttons);
  } else {
    WeRow::Options options{.caption = caption};
    if (reorderable) options.icon = KitSymbol("line.3.horizontal");
    // A kit row gets the text on one line, with line breaks turned into spaces in a copy; the
    // stored phrase and the one handed to editing keep them.
    content = new WeRow(QString(text).replace('\n', ' '), options, buttons);
  }
  return new PhraseRow(*this, phrase, reorderable, content);
}

QWidget* PhrasesClipPage::clipboardSection() {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  const QString historyTitle = localized("menu.clipboard");
  // The binding is written out here because switching history must also refresh the snapshot,
  // after the setting has been stored.
  auto* history = new WeSwitch(
      historyTitle, WeBinding<bool>([this] { return model_.setting(Key::clipboardEnabled); },
                                    [this](const bool& on) {
                                      model_.setSetting(Key::clipboardEnabled, on);
                                      refreshClipItems();
                                    },
                                    [this](QObject* context, std::function<void()> onChange) {
                                      connect(&model_, &SettingsModel::changed, context, std::move(onChange));
                                    }));
  std::vector<std::pair<std::int64_t, QString>> limits;
  for (const std::int64_t limit : core::ImeSettings::clipboardLimitChoices)
    limits.emplace_back(limit, localized("common.itemCount", std::to_string(limit)));
  auto* limit = new WeInlineSegmented<std::int64_t>(
      std::move(limits),
      WeBinding<std::int64_t>([this] { return model_.clipboardLimit(); },
                              [this](const std::int64_t& value) { model_.setClipboardLimit(value); },
                              [this](QObject* context, std::function<void()> onChange) {
                                connect(&model_, &SettingsModel::changed, context, std::move(onChange));
                              }));
  column->addWidget(
      cardOf({new WeRow(historyTitle, {}, history),
              new WeRow(localized("clip.limit"), {.tip = localized("clip.limit.tip")}, limit)}));
  // The on or off part matters even with no entries, since the empty list then shows a different
  // text. With history on and one entry "hi" without a source, the shape is "on", a record
  // separator, "hi" and a unit separator.
  column->addWidget(followingSlot(
      model_,
      [this] {
        std::string shape = model_.setting(Key::clipboardEnabled) ? "on" : "off";
        for (const auto& entry : clipItems_->value())
          shape += '\x1e' + entry.text + '\x1f' + entry.source.value_or("");
        return shape;
      },
      [this] { return clipList(); }, *clipItems_));

  auto* open = new WeButton(localized("clip.openPanel"), WeButtonStyle{});
  connect(open, &WeButton::clicked, section, [this] {
    if (services_.toggleClipboardPanel) services_.toggleClipboardPanel();
  });
  auto* clear = new WeButton(localized("clip.clear"), WeButtonStyle{});
  // The button lies outside the list's slot and is not built again with it, so it is set for the
  // present snapshot and then follows `clipItems_` itself.
  clear->setEnabled(!clipItems_->value().empty());
  clipItems_->observe(clear, [this, clear] { clear->setEnabled(!clipItems_->value().empty()); });
  connect(clear, &WeButton::clicked, section, [this] {
    // The question counts the whole snapshot, not the rows: with 75 entries it says 75 although 60
    // are listed, and clearing removes the unlisted ones too.
    const bool confirmed = model_.confirm(
        {.title = core::L10n::t("clip.clear"),
         .message = core::L10n::t("clip.clear.body", std::to_string(clipItems_->value().size())),
         .confirm = core::L10n::t("common.clear"),
         .cancel = core::L10n::t("common.cancel"),
         .intent = ConfirmationIntent::destructive,
         .field = std::nullopt});
    if (!confirmed) return;
    clipboard_.clear();
    refreshClipItems();
  });
  column->addWidget(hStack({nullptr, open, clear}, 10));
  return section;
}

QWidget* PhrasesClipPage::clipList() {
  const auto& items = clipItems_->value();
  if (items.empty())
    return cardOf(
        {new WeRow(localized(model_.setting(Key::clipboardEnabled) ? "clip.empty" : "clip.disabled"))});
  std::vector<QWidget*> rows;
  // Entries past the first 60 stay in the history and move into view as listed ones are deleted.
  for (std::size_t index = 0; index < items.size() && index < kListedClips; ++index)
    rows.push_back(clipRow(items[index]));
  return cardOf(rows);
}

QWidget* PhrasesClipPage::clipRow(const core::ClipboardEntry& entry) {
  const std::string shown = shownClipText(entry.text);
  const QString caption = entry.source ? localized("clip.source", *entry.source) : QString();
  // Both actions use the entry's full text, not the shortened one on show. It is captured by value
  // because `entry` refers into the snapshot, which a refresh replaces.
  auto* buttons =
      hStack({rowButton(localized("common.copy"), this, [this, text = entry.text] { services_.copy(text); }),
              rowButton(localized("common.delete"), this,
                        [this, text = entry.text] {
                          clipboard_.remove(text);
                          refreshClipItems();
                        })},
             6);
  // The script is looked for in the shortened text, so a clip whose Mongolian begins only after
  // the cut gets an ordinary row.
  if (ZaRI::containsMongolianScript(shown))
    return mongolRow(nullptr, QString::fromStdString(shown), caption, buttons);
  return new WeRow(QString::fromStdString(shown), {.caption = caption}, buttons);
}

PhraseAddSheet::PhraseAddSheet(SettingsModel& model, QWidget* parent) : QWidget(parent) {
  setFixedWidth(460);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  // Read once: the title and the button text do not change while this sheet exists.
  const bool editing = model.editingPhraseId().has_value();
  column->addWidget(weSheetTitle(localized(editing ? "phrase.edit.title" : "phrase.add.title")));

  const auto observeModel = [&model](QObject* context, std::function<void()> onChange) {
    QObject::connect(&model, &SettingsModel::changed, context, std::move(onChange));
  };
  // The limit is applied on the way into the model, so what this editor stores never exceeds 500
  // characters; the binding then reads the kept text back.
  column->addWidget(new WeTextEditor(
      localized("phrase.add.textPlaceholder"),
      WeBinding<QString>([&model] { return QString::fromStdString(model.newPhraseText()); },
                         [&model](const QString& text) {
                           model.setNewPhraseText(PhrasesClipPage::phraseFieldText(text.toStdString()));
                         },
                         observeModel),
      {.fontSize = 13, .minHeight = 72, .maxHeight = 140, .autoFocus = true}));

  // Filtered in the same way: typing "Addr 1" stores "addr1".
  auto* code = new WeTextField(
      localized("phrase.add.codePlaceholder"),
      WeBinding<QString>([&model] { return QString::fromStdString(model.newPhraseCode()); },
                         [&model](const QString& text) {
                           model.setNewPhraseCode(PhrasesClipPage::shortcutFieldText(text.toStdString()));
                         },
                         observeModel),
      {.fontSize = 13});
  code->setFixedWidth(200);
  column->addWidget(hStack({code, new WeInfoTip(localized("phrase.add.code.tip"), 12), nullptr}, 6));

  column->addWidget(new ModelSlot(
      model, [&model] { return model.phraseMessage(); },
      [&model]() -> QWidget* {
        if (model.phraseMessage().empty()) return nullptr;
        return alertText(QString::fromStdString(model.phraseMessage()), ZaRI::uiFont(11, QFont::Normal),
                         kWarning);
      }));

  auto* cancel = new WeButton(localized("common.cancel"), WeButtonStyle{});
  // The dismissing action is looked up on the click rather than here, where the sheet is still
  // being constructed.
  connect(cancel, &WeButton::clicked, this, [this] { weSheetDismiss(this)(); });
  auto* save = new WeButton(localized(editing ? "common.save" : "common.add"), WePrimaryButtonStyle{});
  // Tests the model's text, not the editor's, and counts a text of nothing but spaces or line
  // breaks as blank.
  const auto blank = [&model] { return QString::fromStdString(model.newPhraseText()).trimmed().isEmpty(); };
  save->setEnabled(!blank());
  connect(&model, &SettingsModel::changed, save, [save, blank] { save->setEnabled(!blank()); });
  // When saving fails the sheet stays open with the typed text, and the slot above shows the
  // model's message.
  connect(save, &WeButton::clicked, this, [this, &model] {
    if (model.savePhrase()) weSheetDismiss(this)();
  });
  column->addWidget(hStack({nullptr, cancel, save}, 10));
}

}  // namespace tolv::app
