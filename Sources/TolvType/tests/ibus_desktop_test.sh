#!/bin/sh
# The program on a Linux desktop as its users meet it, through an IBus
# daemon of its own: a composition left in a field when the focus moves
# stays in that field; candidates reach the desktop's candidate panel when
# it is chosen; keys come from the user's own keyboard layout, with or
# without key codes; English mode follows each application.
#   ibus_desktop_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER
set -u
. "$(dirname "$0")/tolvtype_on_ibus.sh"

# A terminal whose desktop file the user put in the applications that start
# in English.
printf '[Desktop Entry]\nType=Application\nName=Term\nExec=tolv-term\n' \
  >"$XDG_DATA_HOME/applications/org.example.Term.desktop"
# use_settings LANGUAGE [LINE...]: the settings every input context starts with.
use_settings() {
  language="$1"
  shift
  {
    printf '[General]\ninput.language="%s"\nlatin_auto_apps=["org.example.Term"]\n' "$language"
    for line in "$@"; do printf '%s\n' "$line"; done
  } >"$settings"
}
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# The desktop keeps the user's own keyboard layout while TolvType is selected.
grep -q '<layout>default</layout>' "$IBUS_COMPONENT_PATH/TolvType.xml" ||
  fail "the component does not keep the user's keyboard layout"

use_settings zh
start_daemon
start_engine "$program"
await_typing "$engine" "你好" nihao space

# The focus leaves the field mid-composition: the application commits the
# preedit in that field, as typed, and nothing of it lands anywhere else.
expect_typing "$engine" "nihao 中国" nihao focusout focusin zhongguo space

# Pinyin reads the letters the keyboard layout types: on a French keyboard
# "a" sits where a US keyboard has "q". Keys without key codes (on-screen
# keyboards) type as well.
expect_typing "$engine" "你好" azerty:nihao space
expect_typing "$engine" "你好 " "nocode:nihao  "

# English mode per application: the terminal starts in English, the editor
# in Chinese; English switched on in the editor is remembered for it alone.
TOLV_IBUS_CLIENT=gtk3-im:tolv-term expect_typing "$engine" "nihao " nihao space
TOLV_IBUS_CLIENT=gtk3-im:tolv-editor expect_typing "$engine" "你好" nihao space
TOLV_IBUS_CLIENT=gtk3-im:tolv-editor expect_typing "$engine" "nihao " shift nihao space
TOLV_IBUS_CLIENT=gtk3-im:tolv-notes expect_typing "$engine" "你好" nihao space
TOLV_IBUS_CLIENT=gtk3-im:tolv-editor expect_typing "$engine" "nihao " nihao space
TOLV_IBUS_CLIENT=gtk3-im:tolv-editor expect_typing "$engine" "你好" shift nihao space

# lookup STEP...: the page of candidates the desktop's panel shows after the
# steps ("1.word" per row, the highlighted one in brackets), empty for none.
lookup() {
  TOLV_IBUS_PANEL=1 "$TOLV_IBUS_APPLICATION" "$engine" "$@" 2>/dev/null | sed -n 's/^lookup: //p'
}
# row N PAGE: the word of row N.
row() { echo "$2" | tr ' ' '\n' | sed -n "$1p" | sed 's/^\[//; s/\]$//; s/^[0-9]*\.//'; }

# On X11 the own candidate window is the factory choice: the panel gets no list.
[ -z "$(lookup nihao)" ] || fail "the desktop's panel got a list on X11 without being chosen"
# A field that cannot show the composition (as X's input methods cannot)
# has the panel show it.
TOLV_IBUS_PANEL=1 TOLV_IBUS_NO_PREEDIT=1 expect_typing "$engine" "
panel preedit: nihao" nihao

# Chosen in the settings, the panel gets every page.
use_settings zh 'candidate_window="desktop_panel"'
first=$(lookup nihao)
[ "$(echo "$first" | wc -w)" = 9 ] || fail "the first page of nihao has not 9 rows: $first"
case "$first" in "[1.你好] 2."*) ;; *) fail "the first page does not highlight 你好: $first" ;; esac
second=$(lookup nihao panel:pagedown)
case "$second" in "[1."*) ;; *) fail "the next page does not highlight its first row: $second" ;; esac
[ "$second" != "$first" ] || fail "the panel's next page showed the same page"
[ "$(lookup nihao panel:pagedown panel:pageup)" = "$first" ] || fail "the previous page is not the first"
case "$(lookup nihao panel:cursordown)" in "1.你好 [2."*) ;; *) fail "the highlight did not move down" ;; esac
TOLV_IBUS_PANEL=1 expect_typing "$engine" "$(row 3 "$first")" nihao panel:choose:2

finish
