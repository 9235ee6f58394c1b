// Latin mode and the Chinese punctuation toggle of the input controller.
#include <algorithm>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/latin_mode.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Hud/hint_bar.h"

namespace tolv::app {

using core::SettingsKey;

namespace {

// The identifier trimmed of white space and line breaks; none when blank.
std::optional<std::string> trimmedIdentifier(std::optional<std::string> identifier) {
  if (!identifier) return std::nullopt;
  // " org.app\n" gives first = 1 and last = 7, so seven characters from index 1 remain: "org.app".
  // Once first is found, last exists too.
  const auto first = identifier->find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const auto last = identifier->find_last_not_of(" \t\r\n");
  return identifier->substr(first, last - first + 1);
}

}  // namespace

void TolvInputController::toggleLatinMode() {
  // No half state: a controller that does not own a usable normal client
  // changes nothing and remembers nothing.
  if (!ownsNormalTarget()) return;
  LatinMode& latin = *env_.latinMode;
  if (isActive_) {
    // Leaving Latin mode passes true whatever the setting says; the setting decides only when
    // Latin mode is being turned on. This runs before setOn, while isOn still gives the old mode.
    const bool commit = latin.isOn() || env_.settings->get(SettingsKey::latinSwitchCommitsComposing);
    session_->commitComposition(commit);
    hideCandidatePanel();
  }
  latin.setOn(!latin.isOn());
  if (env_.tools.refreshStatusBar) env_.tools.refreshStatusBar();
  // Called after the flip, so the new mode is what is stored for the application.
  rememberLatinMode(latin.isOn());
  if (isActive_) {
    // Only leaving Latin mode needs a new session, since in Latin mode keys return before they
    // reach it.
    if (!latin.isOn()) startSession("latinOff");
    showSwitchHud();
  }
}

void TolvInputController::rememberLatinMode(bool latin) {
  if (!ownsNormalTarget()) return;
  const auto identifier = adapter_->applicationIdentifier();
  if (!identifier) return;
  env_.settings->rememberLatinMode(latin, *identifier);
}

// A remembered choice wins over the list of automatic applications: one remembered as off stays
// off even if it is listed. Without a usable identifier the mode stays as it was.
void TolvInputController::applyPerAppLatin() {
  if (!hasNormalEditingTarget_ || !hasUsableClient()) return;
  const auto identifier = trimmedIdentifier(adapter_->applicationIdentifier());
  if (!identifier) return;
  bool wanted = false;
  if (auto remembered = env_.settings->rememberedLatinMode(*identifier)) {
    wanted = *remembered;
  } else {
    const auto autoApps = env_.settings->latinAutoApps();
    wanted = std::find(autoApps.begin(), autoApps.end(), *identifier) != autoApps.end();
  }
  LatinMode& latin = *env_.latinMode;
  // Nothing changes, so the status bar is not refreshed and no HUD is shown.
  if (latin.isOn() == wanted) return;
  latin.setOn(wanted);
  if (env_.tools.refreshStatusBar) env_.tools.refreshStatusBar();
  showSwitchHud();
}

void TolvInputController::toggleZhPunctuation() {
  // Holds the new state, so the hint names what is now in force: from true the setting becomes
  // false and the hint is "hint.zhpunct.en".
  const bool chinese = !env_.settings->get(SettingsKey::zhPunctChinese);
  env_.settings->set(SettingsKey::zhPunctChinese, chinese);
  const std::string text = core::L10n::t(chinese ? "hint.zhpunct.zh" : "hint.zhpunct.en");
  std::optional<QRectF> anchor;
  // Without a usable client there is no caret to ask for, and the hint is shown with no anchor.
  if (hasUsableClient()) anchor = env_.candidatePanel->caretAnchor(adapter_.get());
  env_.hintBar->flash(text, std::nullopt, anchor);
}

}  // namespace tolv::app
