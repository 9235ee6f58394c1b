/*
 * Builds the keyboard page as cards of rows and keeps the shortcut rows in step with two sources:
 * the settings model and the one recorder they share. Each shortcut row is a slot with two
 * functions, one that sums up in a string what the row shows and one that builds its widgets from
 * the current state. Clicking a row's chip starts or stops the recorder; the recorder's change
 * signal, like a change of a marker in the shortcut list, leads to refreshRows(), which makes the
 * surviving slots follow the new state.
 */
#include "TolvType/Settings/Pages/hotkeys_page.h"

#include <string>
#include <utility>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "TolvCore/Base/latin_switch_key.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/key_chip.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_check_box.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/Pages/shortcut_recorder.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

QWidget* chips(const std::vector<QString>& texts) {
  std::vector<QWidget*> keys;
  for (const QString& text : texts) keys.push_back(new KeyChip(text));
  return hStack(keys, 6);
}

// A check box titled `title` and, after at least 12 points, `trailing`, drawn
// faint while the box is off.
QWidget* checkRow(const QString& title, WeBinding<bool> enabled, QWidget* trailing) {
  // Read before the binding is moved into the check box, after which it can no longer be asked.
  const bool on = enabled.get();
  auto* box = new WeCheckBox(title, std::move(enabled), true);
  box->setFont(ZaRI::uiFont(13, QFont::Normal));
  if (!on) {
    // The effect is used only for the faint look, so a row that is on has none. The trailing
    // widget takes ownership of it.
    auto* faint = new QGraphicsOpacityEffect(trailing);
    faint->setOpacity(0.45);
    trailing->setGraphicsEffect(faint);
  }
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 13, 16, 13);
  line->setSpacing(10);
  line->addWidget(box, 0, Qt::AlignVCenter);
  line->addSpacing(12);
  line->addStretch(1);
  line->addWidget(trailing, 0, Qt::AlignVCenter);
  return row;
}

// A check row whose box has a setting of its own; it is built again after
// the model changes the setting.
QWidget* settingCheckRow(SettingsModel& model, std::string_view titleKey, core::BoolKey key,
                         std::vector<QString> keys) {
  // The string stands for the state the row depends on. Here that is the box alone, since the
  // chips are fixed texts.
  return new ModelSlot(
      model, [&model, key] { return std::string(model.setting(key) ? "on" : "off"); },
      [&model, titleKey, key, keys] {
        // The builder may run many times, so it captures the key texts by value and makes new
        // chips on each run.
        return checkRow(localized(titleKey), model.binding(key), chips(keys));
      });
}

// The setting of the actions whose on/off state has one; none for those
// kept as markers in the shortcut list.
std::optional<core::BoolKey> ownSetting(DesktopShortcut shortcut) {
  switch (shortcut) {
    case DesktopShortcut::ai:
      return Key::hotkeyAiEnabled;
    case DesktopShortcut::traditional:
      return Key::hotkeyZhTradEnabled;
    case DesktopShortcut::fullwidth:
      return Key::hotkeyFullwidthEnabled;
    case DesktopShortcut::punctuation:
      return Key::hotkeyZhPunctEnabled;
    case DesktopShortcut::translate:
      return Key::hotkeyTranslateEnabled;
    // The caller then goes through isEnabled() and setEnabled() on the settings. An action that
    // gains a setting of its own needs a case above, or its box will keep using the marker.
    default:
      return std::nullopt;
  }
}

// A plain button showing a key chip.
class ChipButton final : public QAbstractButton {
 public:
  ChipButton(const QString& text, const QString& title) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    chip_ = new KeyChip(text);
    // Without this the chip, which covers the whole button, would receive the clicks in the
    // button's place.
    chip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(chip_);
    // Never painted, as paintEvent is empty; the chip shows the text, and the button carries it as
    // its own property.
    setText(text);
    setAccessibleName(title);
    setAccessibleDescription(text);
  }
  KeyChip* chip() const { return chip_; }

 protected:
  // QAbstractButton leaves painting to its subclasses, and the chip child already draws everything
  // there is to see.
  void paintEvent(QPaintEvent*) override {}

 private:
  KeyChip* chip_;
};

}  // namespace

// The recorder must exist before the body runs, since shortcutRow() binds a reference to it. As a
// child of the page it lives as long as the rows that use it, while the model is only referenced
// and has to outlive the page.
HotkeysPage::HotkeysPage(SettingsModel& model, const PagesEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      model_(model),
      recorder_(new ShortcutRecorder(environment.hotkeyRegistry, environment.installedHotkeys, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  page_ = new WePage(localized("nav.hotkeys"));
  layout->addWidget(page_);
  // The recorder is shared, so a change can concern two rows at once, such as when recording moves
  // from one shortcut to another. Hence all rows are refreshed, not just one.
  connect(recorder_, &ShortcutRecorder::changed, this, [this] { refreshRows(); });

  const QString latinTitle = localized("latin.toggle");
  std::vector<std::pair<core::LatinSwitchKey, QString>> latinKeys;
  for (const auto key : core::allCases<core::LatinSwitchKey>())
    latinKeys.emplace_back(key, localized(core::l10nKey(key)));
  const QString hudTitle = localized("hud.switch.title");
  page_->add(cardOf({
      new WeRow(latinTitle, {.tip = localized("latin.toggle.tip")},
                new WeDropdown<core::LatinSwitchKey>(latinTitle, std::move(latinKeys),
                                                     model.binding(Key::latinSwitchKey))),
      shortcutRow(DesktopShortcut::inputMode),
      new WeRow(hudTitle, {}, new WeSwitch(hudTitle, model.binding(Key::switchHud))),
  }));
  page_->add(cardOf({
      shortcutRow(DesktopShortcut::traditional),
      shortcutRow(DesktopShortcut::fullwidth),
      shortcutRow(DesktopShortcut::punctuation),
      settingCheckRow(model, "hotkey.zhPunct.ctrlPeriod", Key::zhPunctCtrlPeriod,
                      {QString::fromStdString(kControlPeriod.label())}),
  }));
  page_->add(cardOf({
      shortcutRow(DesktopShortcut::ai),
      shortcutRow(DesktopShortcut::translate),
  }));
  // The whole card sits in a slot because its set of rows depends on the emoji panel setting. Each
  // build calls shortcutRow() again and so registers new inner slots in rows_; the entries of
  // destroyed ones turn null and are dropped in refreshRows().
  page_->add(new ModelSlot(
      model, [&model] { return std::string(model.setting(Key::emojiPanel) ? "emoji" : "-"); },
      [this, &model] {
        return cardOf({
            shortcutRow(DesktopShortcut::phrases),
            shortcutRow(DesktopShortcut::clipboard),
            shortcutRow(DesktopShortcut::voice, "voice.hotkeyMode.push"),
            model.setting(Key::emojiPanel) ? shortcutRow(DesktopShortcut::emoji) : nullptr,
            shortcutRow(DesktopShortcut::ocr),
        });
      }));
  page_->add(cardOf({
      new WeRow(localized("hotkey.paging.minusEquals"), {},
                chips({QStringLiteral("-"), QStringLiteral("=")})),
      new WeRow(localized("hotkey.paging.pageKeys"), {}, chips({QStringLiteral("⇞"), QStringLiteral("⇟")})),
      settingCheckRow(model, "hotkey.paging.commaPeriod", Key::zhCommaPeriodPaging,
                      {QStringLiteral(","), QStringLiteral(".")}),
      new WeRow(localized("hotkey.paging.expand"), {},
                chips({QStringLiteral("Tab"), QStringLiteral("↓"), QStringLiteral("Esc")})),
      new WeRow(localized("hotkey.quickDateTime"), {.tip = localized("hotkey.quickDateTime.caption")},
                chips({QStringLiteral("rq"), QStringLiteral("sj"), QStringLiteral("xq")})),
  }));
}

// Makes the row of one shortcut and registers its slot for refreshRows(). The functions given to
// the slot run later and repeatedly, so they capture the shortcut and the tip key by value and
// refer only to the model, the recorder and the page. The tip key is a view, so its text must
// outlive the row, as a string literal does.
QWidget* HotkeysPage::shortcutRow(DesktopShortcut shortcut, std::string_view tipKey) {
  SettingsModel& model = model_;
  ShortcutRecorder& recorder = *recorder_;
  // Everything the builder reads that can change has to appear in this string. An enabled shortcut
  // gives "on/", its combination's label and "/"; while it is being recorded the ending is
  // "/recording/", followed by the issue's key if there is one. The issue is left out for other
  // rows, which don't show it.
  auto shape = [&model, &recorder, shortcut] {
    const bool recording = recorder.target() == shortcut;
    // An action with a setting of its own shows the model's value, which is
    // published before it is stored.
    const auto key = ownSetting(shortcut);
    const bool on = key ? model.setting(*key) : app::isEnabled(shortcut, model.settings());
    return std::string(on ? "on/" : "off/") + combo(shortcut, model.settings()).label() +
           (recording ? "/recording/" : "/") + (recording ? recorder.issue().value_or("") : "");
  };
  auto build = [this, &model, &recorder, shortcut, tipKey] {
    // Called on the spot, so capturing by reference is fine here; the inner functions outlive this
    // call and name their captures.
    WeBinding<bool> enabled = [&] {
      if (const auto key = ownSetting(shortcut)) return model.binding(*key);
      // The marker is no published value: the rows are refreshed here.
      return WeBinding<bool>([&model, shortcut] { return app::isEnabled(shortcut, model.settings()); },
                             [this, &model, &recorder, shortcut](const bool& on) {
                               // A recording under way for this shortcut ends before its marker is
                               // written.
                               if (recorder.target() == shortcut) recorder.stop();
                               app::setEnabled(shortcut, on, model.settings());
                               refreshRows();
                             });
    }();
    // Taken now because the binding is moved into checkRow() below.
    const bool on = enabled.get();
    const bool recording = recorder.target() == shortcut;
    const QString title = localized(titleKey(shortcut));
    const QString chipText = recording ? localized("hotkey.record")
                                       : QString::fromStdString(combo(shortcut, model.settings()).label());
    auto* chip = new ChipButton(chipText, title);
    // While the shortcut is off, its chip can't be clicked to start a recording.
    chip->setEnabled(on);
    connect(chip, &ChipButton::clicked, this, [this, &model, &recorder, shortcut] {
      // The same chip toggles: a click during its own recording ends it, while a click on another
      // row's chip starts the recorder for that row's shortcut.
      if (recorder.target() == shortcut) {
        recorder.stop();
      } else {
        recorder.start(shortcut, model.settings(), QApplication::activeWindow());
      }
    });
    QWidget* trailing = tipKey.empty() ? chip : hStack({new WeInfoTip(localized(tipKey), 12), chip}, 8);
    QWidget* row = checkRow(title, std::move(enabled), trailing);
    // Only the row being recorded can show an issue. It then becomes a block with the reason under
    // the check row, aligned with that row's 16-unit side margins.
    if (!recording || !recorder.issue()) return row;
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(row);
    auto* reason = new WeText(localized(*recorder.issue()), ZaRI::uiFont(11, QFont::Normal),
                              &ZaRI::ShellPalette::textPrimary);
    reason->setContentsMargins(16, 0, 16, 8);
    column->addWidget(reason);
    return block;
  };
  auto* slot = new ModelSlot(model, std::move(shape), std::move(build));
  // Held through QPointer because the widget tree owns the slot and may delete it while this list
  // still has the entry.
  rows_.push_back(slot);
  return slot;
}

void HotkeysPage::refreshRows() {
  // Null entries go first, since the loop below dereferences each one without checking.
  std::erase_if(rows_, [](const QPointer<ModelSlot>& row) { return row.isNull(); });
  for (const auto& row : rows_) row->follow();
}

void HotkeysPage::hideEvent(QHideEvent* event) {
  // A recording must not go on while its chip is out of sight, so leaving the page ends it.
  recorder_->stop();
  QWidget::hideEvent(event);
}

}  // namespace tolv::app
