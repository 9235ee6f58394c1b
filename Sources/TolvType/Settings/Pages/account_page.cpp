/*
 * Builds the account card and the tools card, and passes each click to the model or to one of the
 * services. The constructor first fills the gaps in the services from the process-wide windows,
 * since the widgets made after that use them. The account header and the voice button are made by
 * functions handed to slots, each with a text that sums up the state it shows; the other rows are
 * built once.
 */
#include "TolvType/Settings/Pages/account_page.h"

#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Pages/account_summary_line.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/account_state_title.h"
#include "TolvType/Settings/other_windows.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using Kind = core::AccountSessionState::Kind;
using Key = core::SettingsKey;

// The person symbol on a faint accent disc.
class Avatar final : public QWidget {
 public:
  Avatar() {
    setFixedSize(48, 48);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new WeSymbol("person.fill", 22, &ZaRI::ShellPalette::accent), 0, Qt::AlignCenter);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(resolved(kitPalette().accent, *this), 0.12));
    // A parent paints before its children, so the disc ends up behind the symbol.
    painter.drawEllipse(QRectF(rect()));
  }
};

// Calling an empty std::function throws, so a service that nobody supplied is skipped here and its
// button does nothing.
void run(const std::function<void()>& action) {
  if (action) action();
}

WeButton* openButton(std::string_view titleKey, QObject* context, std::function<void()> action) {
  auto* button = new WeButton(localized(titleKey), WeButtonStyle{});
  QObject::connect(button, &WeButton::clicked, context, [action = std::move(action)] { run(action); });
  return button;
}

}  // namespace

// The order of the tests matters. Finishing wins even while clickActive is still true; after that
// either sign of activity is enough, so completed with clickActive set gives "voice.click.stop",
// and completed without it gives "account.voice.start".
std::string AccountPage::voiceButtonKey(const VoiceState& voice) {
  if (voice.phase == VoicePhase::finishing) return "voice.click.finishing";
  if (voice.phase == VoicePhase::recording || voice.clickActive) return "voice.click.stop";
  return "account.voice.start";
}

AccountPage::AccountPage(SettingsModel& model, QWidget* parent) : AccountPage(model, Services{}, parent) {}

AccountPage::AccountPage(SettingsModel& model, Services services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
  // This has to come before the cards are built: the voice slot and voiceButton dereference the
  // pointer without a check.
  if (!services_.voice) services_.voice = std::make_shared<WeState<VoiceState>>();
  const auto& windows = OtherWindows::process();
  if (!services_.signIn) {
    // The window function expects a callback while the service takes no arguments, so it is
    // wrapped with a callback that does nothing. The function is copied now, so one registered
    // later does not reach this page.
    services_.signIn = [signIn = windows.signIn] {
      if (signIn) signIn([] {});
    };
  }
  // A service given by the caller wins over the process-wide one. If both are empty the member
  // stays empty, which run tolerates.
  if (!services_.toggleAiPanel) services_.toggleAiPanel = windows.toggleAiPanel;
  if (!services_.toggleVoice) services_.toggleVoice = windows.toggleVoice;
  if (!services_.captureScreenText) services_.captureScreenText = windows.captureScreenText;
  if (!services_.openBatchRecognition) services_.openBatchRecognition = windows.openBatchRecognition;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new WePage(localized("tab.account"));
  layout->addWidget(page);

  page->add(cardOf({new ModelSlot(
      model,
      [&model] {
        // The text must hold everything header() depends on, or a change could leave an old header
        // standing. The kind and the login flag choose the button, and the offline flag enables
        // sign-in. The control character keeps title and summary apart, so "ab" with "c" differs
        // from "a" with "bc".
        return accountStateTitle(model.accountState()) + '\x1e' + model.accountSummary() +
               (model.loggedIn() ? "I" : "i") +
               std::to_string(static_cast<int>(model.accountState().kind())) +
               (model.setting(Key::offlineMode) ? "O" : "o");
      },
      [this] { return header(); })}));

  // This button depends on the voice state as well as the model, so the slot is given both.
  auto* voiceSlot = followingSlot(
      model,
      [this] {
        return voiceButtonKey(services_.voice->value()) +
               (services_.voice->value().phase == VoicePhase::finishing ? "F" : "f");
      },
      [this] { return voiceButton(); }, *services_.voice);
  page->add(cardOf({
      new WeRow(localized("account.aiPanel"), {.icon = KitSymbol("character.bubble")},
                openButton("common.open", this, services_.toggleAiPanel)),
      new WeRow(localized("menu.voice"), {.icon = KitSymbol("mic")}, voiceSlot),
      new WeRow(localized("menu.ocr"), {.icon = KitSymbol("text.viewfinder")},
                openButton("account.ocr.capture", this, services_.captureScreenText)),
      new WeRow(localized("membership.batchOcr"), {.icon = KitSymbol("doc.on.doc")},
                openButton("common.open", this, services_.openBatchRecognition)),
      new WeRow(localized("nav.offlineAi"), {.icon = KitSymbol("cpu")},
                openButton("common.open", this, [&model] { model.setSelectedTab(SettingsTab::offlineAi); })),
  }));
  endPage(*page);
}

QWidget* AccountPage::header() {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 14, 16, 14);
  line->setSpacing(14);
  line->addWidget(new Avatar, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(3);
  column->addWidget(new WeText(QString::fromStdString(accountStateTitle(model_.accountState())),
                               kitSystemFont(14, QFont::DemiBold), &ZaRI::ShellPalette::textPrimary));
  // There is no line to add when make returns null, and the title then stands alone.
  if (QWidget* summary = AccountSummaryLine::make(model_)) column->addWidget(summary);
  line->addLayout(column);
  line->addStretch(1);
  // Login is tested before the kind, so a signed-in user gets sign-out whatever the kind is. A
  // kind other than failed or signed out leaves this null, and the header has no button.
  WeButton* trailing = nullptr;
  const Kind kind = model_.accountState().kind();
  if (model_.loggedIn()) {
    trailing = new WeButton(localized("account.logout"), WeButtonStyle{});
    // The row is the context object, so the connection goes away with this header when a new one
    // takes its place.
    connect(trailing, &WeButton::clicked, row, [this] { model_.logout(); });
  } else if (kind == Kind::kFailed) {
    trailing = new WeButton(localized("common.retry"), WeButtonStyle{});
    connect(trailing, &WeButton::clicked, row, [this] { model_.refreshAccount(true); });
  } else if (kind == Kind::kSignedOut) {
    trailing = new WeButton(localized("account.loginPhone"), WePrimaryButtonStyle{});
    trailing->setEnabled(!model_.setting(Key::offlineMode));
    connect(trailing, &WeButton::clicked, row, [this] { run(services_.signIn); });
  }
  if (trailing) line->addWidget(trailing, 0, Qt::AlignVCenter);
  return row;
}

QWidget* AccountPage::voiceButton() {
  auto* button = new WeButton(localized(voiceButtonKey(services_.voice->value())), WeButtonStyle{});
  button->setEnabled(services_.voice->value().phase != VoicePhase::finishing);
  connect(button, &WeButton::clicked, this, [this] { run(services_.toggleVoice); });
  return button;
}

}  // namespace tolv::app
