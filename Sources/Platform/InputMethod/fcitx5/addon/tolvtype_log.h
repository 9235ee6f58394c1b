#pragma once

#include <fcitx-utils/log.h>

// The add-on's log category in fcitx5's log ("tolvtype"). Lines name
// operations and states, never typed text.
namespace tolv::fcitx5addon {
FCITX_DECLARE_LOG_CATEGORY(addonLog);
}  // namespace tolv::fcitx5addon

#define TOLV_ADDON_LOG(LEVEL) FCITX_LOGC(::tolv::fcitx5addon::addonLog, LEVEL)
