#!/bin/sh
# The program on KDE Plasma's compositor, where most fcitx5 users are: KWin
# runs headless on native Wayland with fcitx5 as its input method, and a Qt 6
# line edit and a GTK 4 entry are typed into through KWin's fake input, by
# both of fcitx5's routes (the compositor's text input, and fcitx5's own
# modules over D-Bus), each field read back.
#   kwin_typing_test.sh PROGRAM ADDON_OUTPUT SYSTEM_ADDON_FOLDER FAKE_INPUT_TOOL FIELD_SCRIPT
set -u
keys="$4"
field_script="$5"
. "$(dirname "$0")/fcitx5_session.sh"
if [ ! -x "$keys" ]; then
  echo "SKIPPED: the fake input tool is not built (it needs libwayland-dev and plasma-wayland-protocols)"
  exit 77
fi
use_language zh
install_addon_for_user
start_kwin "$keys"

# field_text KIND ROUTE STEP...: what a field of KIND (qt6, gtk4) holds after
# the steps typed through KWin's fake input, by ROUTE ("wayland": the
# compositor's text input; "dbus": fcitx5's module).
field_text() {
  kind="$1"
  route="$2"
  shift 2
  rm -f "$session_root/field.ready"
  mkfifo "$session_root/field.in" 2>/dev/null
  if [ "$route" = dbus ]; then im=fcitx; else im=wayland; fi
  [ "$kind" = qt6 ] && [ "$im" = wayland ] && im=""
  QT_QPA_PLATFORM=wayland QT_IM_MODULE="$im" GTK_IM_MODULE="$im" GDK_BACKEND=wayland \
    "$front_python" "$field_script" "$kind" "$session_root/field.ready" <"$session_root/field.in" \
    >"$session_root/field.out" 2>"$session_root/field.log" &
  field_pid=$!
  exec 4>"$session_root/field.in"
  attempt=0
  while [ ! -s "$session_root/field.ready" ] && [ "$attempt" -lt 200 ]; do
    attempt=$((attempt + 1))
    sleep 0.05
  done
  # fcitx5's module makes its input context a moment after the focus came:
  # keys before it go to the field as typed.
  [ "$route" = dbus ] && sleep 1
  "$keys" "$@" >>"$session_root/field.log" 2>&1
  # The engine's last answers reach the field on their own time.
  sleep 0.6
  exec 4>&-
  wait "$field_pid"
  cat "$session_root/field.out"
}

expect_field() {
  kind="$1"
  route="$2"
  expected="$3"
  shift 3
  actual=$(field_text "$kind" "$route" "$@")
  if [ "$actual" = "$expected" ]; then
    echo "ok: $kind by $route: $* -> $actual"
  else
    echo "FAIL: $kind by $route: $*"
    echo "  expected: $expected"
    echo "  actual:   $actual"
    sed 's/^/  field: /' "$session_root/field.log"
    failures=$((failures + 1))
  fi
}

# Until the add-on has started the service and its Chinese engine is loaded.
attempt=0
until [ "$(field_text qt6 wayland nihao +space)" = "你好" ] || [ "$attempt" -ge 60 ]; do
  attempt=$((attempt + 1))
  sleep 1
done

for kind in qt6 gtk4; do
  for route in wayland dbus; do
    expect_field "$kind" "$route" "你好" nihao +space
    expect_field "$kind" "$route" "你好，" "nihao,"
    if [ "$kind $route" = "gtk4 dbus" ]; then
      # fcitx5's GTK 4 module drops the keys an input method forwards, and
      # fcitx5 has no other way to move a client's caret: the opening mark
      # stands alone.
      expect_field "$kind" "$route" "你好（好" "nihao(" hao +space
      continue
    fi
    # The opening mark is typed with Shift held: the caret moves between the
    # marks once it is released, else KWin would make the move a selection.
    expect_field "$kind" "$route" "你好（好）" "nihao(" hao +space
  done
done

# A pick is learned though the field closes right after it: the word picked
# comes first in the next field (whose session, on the compositor's text
# input, starts without the text of the field before).
first="你好"
for kind in qt6 gtk4; do
  for route in wayland dbus; do
    picked=$(field_text "$kind" "$route" nihao 2)
    if [ -z "$picked" ] || [ "$picked" = "$first" ]; then
      echo "FAIL: $kind by $route: nihao 2 picked \"$picked\" where $first was first"
      failures=$((failures + 1))
    fi
    expect_field "$kind" "$route" "$picked" nihao +space
    first="$picked"
  done
done

# A pick from the second page (a first character, the rest then with Space)
# is learned as in GTK 4: it comes first in the next field, of either (each
# picks another row, the first one's pick being first now).
row=1
for kind in qt6 gtk4; do
  before=$(field_text "$kind" wayland nihao +space)
  picked=$(field_text "$kind" wayland nihao +Page_Down "$row" +space)
  row=$((row + 1))
  if [ -z "$picked" ] || [ "$picked" = "$before" ]; then
    echo "FAIL: $kind by wayland: nihao on page 2 picked \"$picked\" where $before was first"
    failures=$((failures + 1))
  fi
  expect_field "$kind" wayland "$picked" nihao +space
done

# Traditional Mongolian, whose columns no window of TolvType's own can show
# at the caret here: its words list in fcitx5's panel and type.
use_language mvf
for kind in qt6 gtk4; do
  for route in wayland dbus; do
    expect_field "$kind" "$route" "ᠮᠣᠩᠭᠣᠯ" monggol +space
  done
done

finish
