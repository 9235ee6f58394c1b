#!/bin/sh
# The program typing into xterm through fcitx5's X input methods on a
# virtual X display, two terminals as in the IBus test (xterm_terminals.sh).
# xterm shows no composition itself, fcitx5's panel shows it, and nobody but
# the program commits it: a composition the focus leaves, or a switch to the
# other window and back, is committed where it was typed, as typed.
#   xterm_fcitx5_typing_test.sh PROGRAM ADDON_OUTPUT SYSTEM_ADDON_FOLDER
set -u
for tool in xterm xdotool xprop xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/setup installs xterm, xdotool and x11-utils)"
    exit 77
  fi
done
. "$(dirname "$0")/fcitx5_session.sh"
use_language zh
install_addon_for_user
TOLV_FCITX5_KEEP=xim start_fcitx5
# fcitx5 names its X input method on the display once it serves.
await_start "fcitx5's X input method" fcitx5.log sh -c 'xprop -root XIM_SERVERS 2>/dev/null | grep -q "@server=fcitx"'
export XMODIFIERS=@im=fcitx LC_ALL=C.UTF-8
. "$(dirname "$0")/xterm_terminals.sh"
open_terminals fcitx

await_terminals "你好|" nihao +space +Return
# A switch to the other window and back at once: the composition is
# committed where it was, before what is typed after it.
expect_terminals "nihao吗|" nihao %2 %1 ma +space +Return
# The focus moves to the other terminal mid-composition: committed where it
# was, once.
expect_terminals "nihao|世界" nihao @2 shijie +space +Return @1 +Return

finish
