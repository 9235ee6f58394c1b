#!/bin/sh
# The browsers of TolvType.browsers_typing on fcitx5: the page's two text
# areas in Firefox and in Chromium, typed into through fcitx5's GTK module
# on a virtual X display (browsers/pages.sh). A browser keeps the
# composition it shows and commits that copy itself when a click or a
# switch of window ends it: it shows the keys as typed, and gets them once,
# where they were typed. Each browser skips when it is missing.
#   browsers_fcitx5_typing_test.sh PROGRAM ADDON_OUTPUT SYSTEM_ADDON_FOLDER PAGE
set -u
page="$4"
. "$(dirname "$0")/fcitx5_session.sh"
use_gtk
use_language zh
install_addon_for_user
start_fcitx5
export LC_ALL=C.UTF-8 NO_AT_BRIDGE=1
. "$(dirname "$0")/browsers/pages.sh"
open_other_window || { echo "SKIPPED: xterm is not installed (scripts/setup installs it)"; exit 77; }

# browser_rows NAME WINDOW PAIRED SWITCHED: the rows every browser types.
# PAIRED is what a bracket leaves (Firefox, which resets its field as the
# caret moves between the marks, gets the opening mark alone), SWITCHED what
# a switch to another window and back mid-composition leaves (fcitx5 commits
# the composition as the focus leaves; the word typed next keeps its gap
# from the letters where the browser reports its text).
browser_rows() {
  await_page "$2" "你好|" nihao +space
  expect_page "$2" "$1" "$3" nihao "(" hao +space
  # The service stalls past the add-on's time limit for a key, as on a busy
  # machine: the keys typed meanwhile wait for it, nothing is lost or moved.
  expect_page "$2" "$1" "$3" nihao "(" "~2" hao +space
  # A click while the stalled service has not answered the keys before it:
  # the browser commits its copy of the composition, with the letters typed
  # since fcitx5 stopped waiting (Control meets the stall), in the field they
  # were typed in, and nothing of it again in the field clicked.
  expect_page "$2" "$1" "nihaohao|世界" nihao "~4" +Control_L sleep:2 hao @2 shijie +space
  expect_page "$2" "$1" "nihao|世界" nihao @2 shijie +space
  expect_page "$2" "$1" "$4" nihao % ma +space
}

if command -v firefox-esr >/dev/null 2>&1; then
  if open_firefox "$page"; then browser_rows Firefox "$browser" "你好（好|" "nihao 吗|"; fi
  kill "$firefox_pid" 2>/dev/null
  wait "$firefox_pid" 2>/dev/null
else
  echo "SKIPPED: Firefox is not installed (scripts/setup installs firefox-esr)"
fi
if command -v chromium >/dev/null 2>&1; then
  if open_chromium "$page"; then browser_rows Chromium "$browser" "你好（好）|" "nihao吗|"; fi
else
  echo "SKIPPED: Chromium is not installed (scripts/setup installs chromium)"
fi

finish
