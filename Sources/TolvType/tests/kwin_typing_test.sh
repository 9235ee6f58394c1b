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

# front_of ROUTE: the fcitx5 front a field's input context is of.
front_of() {
  if [ "$1" = dbus ]; then echo dbus; else echo wayland; fi
}

# focused_contexts FRONT: how many input contexts of fcitx5's front FRONT
# have the focus.
focused_contexts() {
  gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller \
    --method org.fcitx.Fcitx.Controller1.DebugInfo 2>/dev/null | grep -o "frontend:$1 cap:[0-9a-f]* focus:1" | wc -l
}

# await COMMAND...: true once COMMAND succeeds, false if it has not within
# twenty seconds.
await() { poll 400 0.05 "$@"; }

front_focused() { [ "$(focused_contexts "$1")" -gt 0 ]; }
front_unfocused() { [ "$(focused_contexts "$1")" -eq 0 ]; }

# settled EXPECTED: the field shows no composition and a text, EXPECTED
# unless that is empty.
settled() {
  { IFS= read -r shown && IFS= read -r text; } <"$session_root/field.state" 2>/dev/null || return 1
  [ "$shown" = settled ] && [ -n "$text" ] && { [ -z "$1" ] || [ "$text" = "$1" ]; }
}

# field_text KIND ROUTE EXPECTED STEP...: what a field of KIND (qt6, gtk4)
# holds after the steps typed through KWin's fake input, by ROUTE
# ("wayland": the compositor's text input; "dbus": fcitx5's module). The
# keys go once fcitx5 has the field's input context in focus (before that
# they reach the field as typed), and the field is read once it shows
# EXPECTED, or any text if that is empty, with no composition open (the
# engine's answers reach it on their own time), or twenty seconds later.
field_text() {
  kind="$1"
  route="$2"
  expected="$3"
  shift 3
  front=$(front_of "$route")
  # The field before has left fcitx5's focus: a focus seen now is this one's.
  await front_unfocused "$front"
  rm -f "$session_root/field.ready" "$session_root/field.state"
  mkfifo "$session_root/field.in" 2>/dev/null
  if [ "$route" = dbus ]; then im=fcitx; else im=wayland; fi
  [ "$kind" = qt6 ] && [ "$im" = wayland ] && im=""
  QT_QPA_PLATFORM=wayland QT_IM_MODULE="$im" GTK_IM_MODULE="$im" GDK_BACKEND=wayland \
    "$front_python" "$field_script" "$kind" "$session_root/field.ready" "$session_root/field.state" \
    <"$session_root/field.in" >"$session_root/field.out" 2>"$session_root/field.log" &
  field_pid=$!
  exec 4>"$session_root/field.in"
  await test -s "$session_root/field.ready" && await front_focused "$front" &&
    "$keys" "$@" >>"$session_root/field.log" 2>&1 && await settled "$expected"
  exec 4>&-
  wait "$field_pid"
  cat "$session_root/field.out"
}

expect_field() {
  kind="$1"
  route="$2"
  expected="$3"
  shift 3
  echo "$kind by $route:"
  expect_shown field_text field "$expected" 3 "$kind" "$route" "$expected" "$@"
}

# Until the add-on has started the service and its Chinese engine is loaded.
poll 61 1 prints "你好" field_text qt6 wayland "" nihao +space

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

# row_of ROW STEP...: the text of row ROW of the candidates a field of
# fcitx5's D-Bus front shows after the steps.
row_of() {
  row="$1"
  shift
  front_lines "$@" | sed -n "s/.*candidates: .*[[ ]$row\. \([^] ]*\).*/\1/p"
}

# A pick is learned though the field closes right after it: the word picked
# comes first in the next field (whose session, on the compositor's text
# input, starts without the text of the field before).
for kind in qt6 gtk4; do
  for route in wayland dbus; do
    second=$(row_of 2 nihao)
    expect_field "$kind" "$route" "$second" nihao 2
    expect_field "$kind" "$route" "$second" nihao +space
  done
done

# A pick from the second page (a first character, the rest then with Space)
# is learned as in GTK 4: it comes first in the next field, of either (each
# picks another row, the first one's pick being first now).
row=1
for kind in qt6 gtk4; do
  chosen=$(row_of "$row" nihao nextpage)
  picked=$(field_text "$kind" wayland "" nihao +Page_Down "$row" +space)
  rest=${picked#"$chosen"}
  case "$rest" in
    "$picked" | "" | *[\ -~]*)
      echo "FAIL: $kind by wayland: nihao on page 2 picked \"$picked\", not row $row there (\"$chosen\") and more"
      failures=$((failures + 1))
      ;;
    *) expect_field "$kind" wayland "$picked" nihao +space ;;
  esac
  row=$((row + 1))
done

# Traditional Mongolian, whose columns no window of TolvType's own can show
# at the caret here: its words list in fcitx5's panel and type.
use_language mvf
for kind in qt6 gtk4; do
  for route in wayland dbus; do
    expect_field "$kind" "$route" "ᠮᠣᠩᠭᠣᠯ" monggol +space
  done
done

# The add-on took every update the service sent, those held back until a
# field showed a caret move and then sent together among them.
if grep "from the TolvType service is left out" "$session_root/fcitx5.log"; then
  echo "FAIL: the add-on left out updates of the service"
  failures=$((failures + 1))
fi

finish
