#!/bin/sh
# The program typing into GTK windows on a virtual X display, through an
# IBus daemon of its own and GTK's IBus module, as on a Linux desktop.
#   gtk_typing_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER WINDOWS_SCRIPT GTK4_SCRIPT
set -u
windows="$5"
gtk4_window="$6"
. "$(dirname "$0")/tolvtype_on_ibus.sh"
export TOLV_IBUS_ENGINE="$engine"
printf '[Desktop Entry]\nType=Application\nName=Term\nExec=tolv-term\n' \
  >"$XDG_DATA_HOME/applications/org.example.Term.desktop"
printf '[General]\ninput.language="zh"\nlatin_auto_apps=["org.example.Term"]\n' >"$settings"

start_display
start_daemon
start_proxy
# The service speaks to the daemon through the proxy too: a row can hold the
# keys on their way to it, as a busy machine delays them.
start_engine env IBUS_ADDRESS="$proxy_address" "$program"
await_windows "$windows" 1 "你好" nihao +space

# Each window keeps what was typed in it while the focus moves between
# them: the composition left in a window is committed there, as typed.
expect_windows "$windows" 2 "nihao |shijie " nihao @2 shijie @1 +space @2 +space
# A click in the field commits the composition once, where it was.
expect_windows "$windows" 1 "ab 你好" ab ! nihao +space
expect_windows "$windows" 1 "nihao 世界" nihao ! shijie +space
# An opening mark after a word gets its partner, with the caret between them.
expect_windows "$windows" 1 "你好（好）" nihao "(" hao +space
expect_windows "$windows" 1 "ab 你好《好》" ab +Return nihao "<" hao +space
expect_windows "$windows" 1 "“好”" '"' hao +space
# GTK hands the arrow that puts the caret between the marks to the entry
# behind the keys already queued: the word typed next waits for the caret.
printf 'down ForwardKeyEvent 0.25 alone\n' >"$rules"
IBUS_ADDRESS="$proxy_address" expect_windows "$windows" 1 "你好（好）" nihao "(" hao +space
rm -f "$rules"
# A lone tap of either Shift key switches to English and back; xdotool sends
# Right Shift inside a press of Left Shift, which it holds as the modifier.
expect_windows "$windows" 1 "hello world 你好" +Shift_R hello +space world +Shift_L nihao +space
# The service crashes mid-composition, once the field shows it: the
# composition shown stays where it was, the keys typed while no service runs
# go in as typed, and the service, started again, is back in the field
# without being chosen again (Return commits the letters of a composition).
TOLV_KILL_PROGRAM="$program" expect_windows "$windows" 1 "你好zhonab 你好" \
  nihao +space zhon shows:你好zhon kill a sleep:2 b engine +Return nihao +space
# A program the user listed starts in English.
TOLV_GTK_PROGRAM=tolv-term expect_windows "$windows" 1 "nihao " nihao +space

# A GTK 4 entry, which can ask for privacy (GTK 3 cannot): nothing typed in
# a private entry is learned, and an entry that turns into a password entry
# mid-composition gets nothing of it. Last: the plain entry's pick is learned.
gtk4_text() {
  GDK_BACKEND=x11 "$TOLV_GTK_PYTHON" "$gtk4_window" "$@" 2>"$session_root/gtk4.log"
}
if ! ls /usr/lib/*/gtk-4.0/4.0.0/immodules/libim-ibus.so >/dev/null 2>&1; then
  echo "SKIPPED: IBus's GTK 4 module is not installed (scripts/setup installs ibus-gtk4)"
else
  picked=$(gtk4_text private nihao 2)
  if [ -n "$picked" ] && [ "$picked" != "你好" ]; then
    echo "ok: private nihao 2 -> $picked"
  else
    echo "FAIL: the second row of nihao was not typed: $picked"
    sed 's/^/  gtk4: /' "$session_root/gtk4.log"
    failures=$((failures + 1))
  fi
  expect_shown gtk4_text gtk4 "你好" 0 private nihao +space
  expect_shown gtk4_text gtk4 "" 0 nihao password
  expect_shown gtk4_text gtk4 "$picked" 0 nihao 2
  expect_shown gtk4_text gtk4 "$picked" 0 nihao +space
  # GTK 4's module drops the arrow an input method forwards: an opening mark
  # stands alone, and the word after it follows it.
  expect_shown gtk4_text gtk4 "$picked（好" 0 nihao "(" hao +space
fi

# A language's own source, chosen in the field, types that language; after
# a crash the service started again gives the field that very source back,
# not TolvType's one source, and the language stays. The keys reach the
# service late, as on a busy machine: the crash comes once the field shows
# their word (keys still on their way to a service that dies are handed
# back to the field by IBus in no order).
printf 'down ProcessKeyEvent 2\n' >"$rules"
TOLV_IBUS_ENGINE="$engine.mn_cyrl" TOLV_KILL_PROGRAM="$program" expect_windows "$windows" 1 "сайн сайн " \
  vgay +space "shows:сайн " kill sleep:2 engine vgay +space
rm -f "$rules"

finish
