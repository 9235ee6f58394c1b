#!/bin/sh
# The programs fcitx5 users type into, on a virtual X display through
# fcitx5's GTK 3, GTK 4, Qt 5 and Qt 6 modules, each field read back: a
# bracket pair keeps the caret between its marks (GTK 4's module, which
# drops the arrow that would move it, gets the opening mark alone), a
# composition a click or a switch
# of window leaves is committed once, as typed, where it was typed, a pick
# is learned as the field closes or loses the focus right after it, a
# service that stalls past the key's time limit loses and moves nothing,
# and a service that crashed leaves the composition's letters and, started
# again, never swallows a key. Each toolkit
# skips when its module or its Python binding is missing.
#   fcitx5_clients_test.sh PROGRAM ADDON_OUTPUT SYSTEM_ADDON_FOLDER WINDOWS_SCRIPT FIELDS_SCRIPT GTK4_SCRIPT
set -u
windows="$4"
fields="$5"
gtk4_window="$6"
. "$(dirname "$0")/fcitx5_session.sh"
use_gtk
use_language zh
install_addon_for_user
start_fcitx5
export TOLV_KILL_NAME="$service"

# The service crashes mid-composition: the letters the field showed go in as
# typed; a key typed 1, 3 and 10 s later each shows, raw while the new service
# is not ready, composed once it is (Return commits the letters of a
# composition).
kill_row="nihao +space zhon kill sleep:1 a sleep:2 b sleep:7 c +Return"

await_windows "$windows" 1 "你好" nihao +space
expect_windows "$windows" 1 "你好（好）" "nihao(" hao +space
# The service stalls past the add-on's time limit for a key, as on a busy
# machine: the keys typed meanwhile wait for it and go in as typed, in order.
expect_windows "$windows" 1 "你好（好）" "nihao(" stall:2 hao +space
expect_windows "$windows" 2 "nihao|世界" nihao @2 shijie +space
# A pick is learned though the window closes right after it, or the focus
# goes to another window at once: the word picked comes first next time
# (twice, which leaves the first row as it was).
picked=$(windows_lines "$windows" 1 nihao 2)
[ "$picked" != "你好" ] || { echo "FAIL: GTK 3: nihao 2 picked the first row"; failures=$((failures + 1)); }
expect_windows "$windows" 1 "$picked" nihao +space
expect_windows "$windows" 2 "你好|你好" nihao 2 @2 nihao +space
# shellcheck disable=SC2086
expect_windows "$windows" 1 "你好zhonabc" $kill_row
await_windows "$windows" 1 "你好" nihao +space

if ls /usr/lib/*/gtk-4.0/4.0.0/immodules/libim-fcitx5.so >/dev/null 2>&1; then
  actual=$(GDK_BACKEND=x11 "$front_python" "$gtk4_window" nihao "(" hao +space 2>"$session_root/gtk4.log")
  if [ "$actual" = "你好（好" ]; then
    echo "ok: GTK 4: nihao ( hao +space -> $actual"
  else
    echo "FAIL: GTK 4: nihao ( hao +space"
    echo "  expected: 你好（好"
    echo "  actual:   $actual"
    sed 's/^/  gtk4: /' "$session_root/gtk4.log"
    failures=$((failures + 1))
  fi
else
  echo "SKIPPED: GTK 4: fcitx5's GTK 4 module is not installed (scripts/setup installs fcitx5-frontend-gtk4)"
fi

# qt_fields VERSION STEP...: what a Qt VERSION line edit and text edit hold
# after the steps (FIELDS_SCRIPT), joined by "|".
qt_fields() {
  version="$1"
  shift
  lines_shown fields env TOLV_QT="$version" QT_QPA_PLATFORM=xcb QT_IM_MODULE=fcitx "$front_python" "$fields" "$@"
}
expect_fields() {
  version="$1"
  expected="$2"
  shift 2
  expect_shown qt_fields fields "$expected" 1 "$version" "$@"
}
# The same, again and again until it shows what is expected, for up to a minute.
await_fields() {
  version="$1"
  expected="$2"
  shift 2
  await_shown qt_fields "$expected" 1 "$version" "$@"
}

for version in 6 5; do
  module=$(ls /usr/lib/*/qt"$version"/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so 2>/dev/null)
  if [ -z "$module" ] || ! "$front_python" -c "import PyQt$version.QtWidgets" 2>/dev/null; then
    echo "SKIPPED: Qt $version: its fcitx5 module or PyQt$version is not installed (scripts/setup installs" \
      "fcitx5-frontend-qt$version and python3-pyqt$version)"
    continue
  fi
  echo "Qt $version:"
  await_fields "$version" "你好|" nihao +space
  expect_fields "$version" "你好（好）|" "nihao(" hao +space
  expect_fields "$version" "你好（好）|" "nihao(" stall:2 hao +space
  # A click while the stalled service has not answered the keys before it:
  # Qt commits the composition shown, with the letters of the keys typed
  # since fcitx5 stopped waiting for the service (Control meets the stall),
  # in the field they were typed in. Keys typed while fcitx5 waited reach
  # it only after a click typed meanwhile: Qt puts them into the field that
  # has the focus then, and nothing is lost.
  expect_fields "$version" "你好（hao）|世界" "nihao(" stall:4 +Control_L sleep:2 hao @@2 shijie +space
  expect_fields "$version" "你好（）|hao" "nihao(" stall:4 hao @@2
  # A click into the other field: Qt commits the composition in the field
  # it was typed in; what follows goes into the field clicked.
  expect_fields "$version" "nihao|世界" nihao @2 shijie +space
  expect_fields "$version" "世界|nihao" @2 nihao @1 shijie +space
  # A pick in an empty field, of which Qt reports no text, is learned though
  # the window closes right after it, or the focus goes to the other field
  # at once.
  picked=$(qt_fields "$version" nihao 2)
  [ "$picked" != "你好|" ] || { echo "FAIL: Qt $version: nihao 2 picked the first row"; failures=$((failures + 1)); }
  expect_fields "$version" "$picked" nihao +space
  expect_fields "$version" "你好|你好" nihao 2 @2 nihao +space
  # shellcheck disable=SC2086
  [ "$version" = 6 ] && expect_fields "$version" "你好zhonabc|" $kill_row
done

finish
