#include "TolvType/Panels/clipboard_panel.h"

#include <chrono>
#include <cmath>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Panels/tool_list_row.h"
#include "TolvType/Panels/tool_list_view.h"
#include "TolvType/Settings/settings_window_controller.h"
#include "TolvType/Sync/sync_center.h"

namespace tolv::app {
namespace {

using platform::InputMethodEvent;

constexpr QSize kContentSize{380, 320};
constexpr std::uint32_t kDeviceIndependentModifiers = 0xFFFF0000;

std::vector<std::string> textsOf(const std::vector<core::ClipboardEntry>& entries) {
  std::vector<std::string> texts;
  texts.reserve(entries.size());
  for (const auto& entry : entries) texts.push_back(entry.text);
  return texts;
}

QString localized(std::string_view key) { return QString::fromStdString(core::L10n::t(key)); }

}  // namespace

ClipboardPanel::Services ClipboardPanel::Services::standard() {
  Services services;
  services.history = &core::ClipboardHistory::shared();
  services.now = [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  services.pullClips = [] { SyncCenter::shared()->pullClipsIfEnabled(); };
  services.openClipboardSettings = [] { SettingsWindowController::shared().show(SettingsTab::phrasesClip); };
  return services;
}

ClipboardPanel& ClipboardPanel::shared() {
  static auto* const panel = new ClipboardPanel(Environment::standard(), Services::standard());
  return *panel;
}

ClipboardPanel::ClipboardPanel(Environment environment, Services services)
    : NonActivatingToolPanel("hotkey.clipboard", kContentSize, environment),
      settings_(environment.settings),
      mainQueue_(environment.mainQueue),
      services_(std::move(services)) {}

ClipboardPanel::~ClipboardPanel() { *alive_ = false; }

bool ClipboardPanel::enabled() const { return settings_->get(core::SettingsKey::clipboardEnabled); }

std::vector<core::ClipboardEntry> ClipboardPanel::reloadNavigation(bool resetSelection) {
  auto entries = services_.history->list();
  navigation_.updateItems(textsOf(entries), resetSelection);
  return entries;
}

void ClipboardPanel::show() {
  reloadNavigation(true);
  NonActivatingToolPanel::show();
  services_.pullClips();
}

bool ClipboardPanel::handleKeyDown(const InputMethodEvent& event) {
  if (!enabled()) return false;
  reloadNavigation(false);
  const auto action = makePickAction([](const std::string&) {});
  return navigation_.handleKeyDown(event.keyCode, event.modifierFlags & kDeviceIndependentModifiers,
                                   [&action](int, const std::string& text) { action(text); });
}

void ClipboardPanel::refreshIfVisible() {
  if (!isVisible()) return;
  // Never inside the watcher's poll or the sync centre's callback.
  mainQueue_->post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) refreshContent();
  });
}

std::string ClipboardPanel::relativeTime(double at, double now) {
  const double age = now - at;
  if (age < 60) return core::L10n::t("time.justNow");
  const auto count = [age](double unit) {
    return std::to_string(static_cast<std::int64_t>(std::trunc(age / unit)));
  };
  if (age < 3600) return core::L10n::t("time.minutesAgo", count(60));
  if (age < 86400) return core::L10n::t("time.hoursAgo", count(3600));
  return core::L10n::t("time.daysAgo", count(86400));
}

QWidget* ClipboardPanel::makeContent() {
  const auto entries = reloadNavigation(false);
  auto* content = new QWidget;
  content->setLayoutDirection(core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  const std::weak_ptr<bool> alive = alive_;
  if (!enabled()) {
    auto* off = new QWidget;
    auto* offLayout = new QVBoxLayout(off);
    offLayout->setContentsMargins(16, 6, 16, 6);
    offLayout->setSpacing(8);
    auto* title =
        ToolListRow::makeNote(localized("clip.disabled"), 13, resolved(kitPalette().textPrimary, *off));
    title->setFont(ZaRI::uiFont(13, QFont::DemiBold));
    offLayout->addWidget(title);
    // The factory limit, whatever is configured.
    auto* body = ToolListRow::makeMessage(
        core::L10n::t("clip.panel.disabledBody", std::to_string(core::ClipboardHistory::cap)));
    body->setContentsMargins(0, 0, 0, 0);
    offLayout->addWidget(body);
    offLayout->addSpacing(2);
    auto* turnOn = new WeButton(localized("clip.openSettings"), WePrimaryButtonStyle{});
    QObject::connect(turnOn, &QAbstractButton::clicked, turnOn, [this, alive] {
      if (!alive.lock()) return;
      hide();
      services_.openClipboardSettings();
    });
    offLayout->addWidget(turnOn, 0, Qt::AlignLeading);
    layout->addWidget(off);
    layout->addStretch();
    return content;
  }
  if (entries.empty()) {
    layout->addWidget(ToolListRow::makeMessage(core::L10n::t("clip.panel.empty")));
    layout->addStretch();
    return content;
  }
  const auto action = makePickAction([](const std::string&) {});
  layout->addWidget(
      new ToolListView(navigation_, static_cast<int>(entries.size()),
                       [this, entries, action](int index, std::function<void(bool)> onHoverChange) {
                         return makeRow(entries[static_cast<std::size_t>(index)], action,
                                        std::move(onHoverChange));
                       }),
      1);
  layout->addWidget(makeFooter());
  return content;
}

ToolListRow* ClipboardPanel::makeRow(const core::ClipboardEntry& entry,
                                     const PanelPickDelivery::PickAction& action,
                                     std::function<void(bool)> onHoverChange) {
  auto* row = new ToolListRow(std::move(onHoverChange));
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(8, 6, 8, 6);
  rowLayout->setSpacing(6);
  rowLayout->setAlignment(Qt::AlignTop);

  auto* label = new QWidget;
  auto* labelLayout = new QVBoxLayout(label);
  labelLayout->setContentsMargins(0, 0, 0, 0);
  labelLayout->setSpacing(2);
  labelLayout->addWidget(ToolListRow::makeText(entry.text));
  auto* meta = new QHBoxLayout;
  meta->setSpacing(4);
  const QColor secondary = resolved(kitPalette().textSecondary, *row);
  if (entry.source && !entry.source->empty()) {
    auto* chip = new QWidget;
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(4, 1, 4, 1);
    chipLayout->setSpacing(2);
    chipLayout->addWidget(new WeSymbol("laptopcomputer.and.iphone", 8, &ZaRI::ShellPalette::textSecondary));
    chipLayout->addWidget(ToolListRow::makeNote(QString::fromStdString(*entry.source), 9, secondary));
    chip->setAutoFillBackground(true);
    QPalette chipPalette = chip->palette();
    chipPalette.setColor(QPalette::Window, resolved(kitPalette().chipBG, *row));
    chip->setPalette(chipPalette);
    meta->addWidget(chip);
  }
  meta->addWidget(
      ToolListRow::makeNote(QString::fromStdString(relativeTime(entry.at, services_.now())), 10, secondary));
  meta->addStretch();
  labelLayout->addLayout(meta);
  const std::weak_ptr<bool> alive = alive_;
  rowLayout->addWidget(ToolListRow::makePickButton(label, [action, text = entry.text] { action(text); }), 1);

  auto* remove =
      ToolListRow::makeAction("xmark.circle.fill", "common.delete", [this, alive, text = entry.text] {
        if (!alive.lock()) return;
        services_.history->remove(text);
        refreshContent();
      });
  rowLayout->addWidget(remove, 0, Qt::AlignTop);
  row->setActions(remove);
  return row;
}

QWidget* ClipboardPanel::makeFooter() {
  auto* footer = new QWidget;
  auto* layout = new QHBoxLayout(footer);
  layout->setContentsMargins(12, 0, 12, 10);
  layout->setSpacing(8);
  layout->addStretch();
  auto* clear = new WeButton(localized("common.clear"), WeButtonStyle{.compact = true});
  auto* cancel = new WeButton(localized("common.cancel"), WeButtonStyle{.compact = true});
  auto* confirm = new WeButton(localized("common.clear"), WePrimaryButtonStyle{});
  for (auto* button : {clear, cancel, confirm}) layout->addWidget(button);
  const auto confirming = [clear, cancel, confirm](bool on) {
    clear->setVisible(!on);
    cancel->setVisible(on);
    confirm->setVisible(on);
  };
  confirming(false);
  QObject::connect(clear, &QAbstractButton::clicked, footer, [confirming] { confirming(true); });
  QObject::connect(cancel, &QAbstractButton::clicked, footer, [confirming] { confirming(false); });
  const std::weak_ptr<bool> alive = alive_;
  QObject::connect(confirm, &QAbstractButton::clicked, footer, [this, alive, confirming] {
    confirming(false);
    if (!alive.lock()) return;
    services_.history->clear();
    refreshContent();
  });
  return footer;
}

}  // namespace tolv::app
