#!/bin/sh
# The program typing into GTK windows on a virtual X display through fcitx5's
# GTK module, as on an fcitx5 desktop.
#   fcitx5_gtk_test.sh PROGRAM ADDON_OUTPUT SYSTEM_ADDON_FOLDER WINDOWS_SCRIPT
set -u
windows="$4"
. "$(dirname "$0")/fcitx5_session.sh"
use_gtk
printf '[Desktop Entry]\nType=Application\nName=Term\nExec=tolv-term\n' \
  >"$XDG_DATA_HOME/applications/org.example.Term.desktop"
use_language zh
printf 'latin_auto_apps=["org.example.Term"]\n' >>"$settings"
install_addon_for_user
start_fcitx5
await_windows "$windows" 1 "你好" nihao +space

# Each window keeps what was typed in it while the focus moves between them:
# the composition left in a window is committed there, as shown.
expect_windows "$windows" 2 "ni |hao " ni @2 hao @1 +space @2 +space
# A click in the field never reaches the input method through fcitx5's GTK
# module: the composition goes on.
expect_windows "$windows" 1 "你好" ni ! hao +space
# A tap of Right Shift switches to English and back (fcitx5's own hot key
# takes Left Shift); xdotool sends it inside a press of Left Shift.
expect_windows "$windows" 1 "hello world 你好" +Shift_R hello +space world +Shift_R nihao +space
# A program the user listed starts in English: fcitx5 names the program.
TOLV_GTK_PROGRAM=tolv-term expect_windows "$windows" 1 "nihao " nihao +space

finish
