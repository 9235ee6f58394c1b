#!/bin/sh
# The program as an fcitx5 user's input method, end to end: fields of an
# application type through fcitx5's D-Bus front into a private fcitx5, whose
# TolvType add-on (from the build) starts the program as its service.
#   fcitx5_typing_test.sh PROGRAM ADDON_OUTPUT SYSTEM_ADDON_FOLDER
set -u
. "$(dirname "$0")/fcitx5_session.sh"

use_language mn_cyrl
install_addon_for_user
# The status area is read as the desktop's panel reads it, through kimpanel,
# and as a tray reads fcitx5's menu, through notificationitem. The group
# holds a language's own input method too.
uyghur=cn.sarvelun.inputmethod.TolvType.ug
TOLV_FCITX5_KEEP="kimpanel notificationitem" start_fcitx5 "keyboard-us tolvtype $uyghur"
# Cyrillic Mongolian on its keyboard layout, once the add-on started the service.
await_front "1 text: сайн |1 preedit: |1 candidates: " vgay +space

# Only fcitx5 may call the service.
if gdbus call --session --dest "$service" --object-path /cn/sarvelun/inputmethod/TolvType/Fcitx5 \
  --method cn.sarvelun.inputmethod.TolvType.Fcitx5.Reset 1 1 0 2>&1 | grep -q AccessDenied; then
  echo "ok: a call from another program is refused"
else
  echo "FAIL: a call from another program was taken"
  failures=$((failures + 1))
fi

# 2,000 keys sent without waiting for the answers, every one in order.
expected=""
count=0
while [ "$count" -lt 400 ]; do
  expected="${expected}сайн "
  count=$((count + 1))
done
expect_front "1 text: $expected|1 preedit: |1 candidates: " "fast:400:vgay "

use_language zh
await_front "1 text: 你好|1 preedit: |1 candidates: " nihao +space
# The candidate rows show in fcitx5's panel, the first highlighted.
expect_front "1 text: |1 preedit: ni'hao|1 candidates: [[]1. 你好[]] 2. * 9. *" nihao
# A punctuation key commits the highlighted row, then types its mark.
expect_front "1 text: 你好！|1 preedit: |1 candidates: " 'nihao!'
# The panel's page arrows and clicks act as the session's keys and choices.
first_page=$(front_lines nihao)
second_page=$(front_lines nihao nextpage)
case "$second_page" in
  *"candidates: [1. "*) [ "$second_page" != "$first_page" ] && echo "ok: the next page shows" ;;
  *) echo "FAIL: no next page: $second_page"; failures=$((failures + 1)) ;;
esac
expect_front "$(literal "$first_page")" nihao nextpage prevpage
first_row=$(printf '%s\n' "$first_page" | sed -n 's/.*\[1\. \([^ ]*\)\] 2\. .*/\1/p')
second_row=$(printf '%s\n' "$first_page" | sed -n 's/.* 2\. \([^ ]*\) 3\. .*/\1/p')
expect_front "1 text: $second_row|1 preedit: |1 candidates: " nihao select:1
# That pick is learned though the field closed right after it, before it
# reported its new text: the word comes first in the next field. A pick in
# a field the focus leaves at once likewise.
expect_front "1 text: |1 preedit: ni'hao|1 candidates: [[]1. $second_row[]] 2. $first_row *" nihao
expect_front "1 text: $first_row|1 preedit: |1 candidates: |2 text: |2 preedit: ni'hao|2 candidates: [[]1. $first_row[]] *" \
  nihao 2 @2 nihao

# The focus moves mid-composition: fcitx5 commits the preedit in the field
# that loses the focus, and nothing is typed twice or lost.
expect_front "1 text: ni|1 preedit: |1 candidates: |2 text: 好|2 preedit: |2 candidates: " ni @2 hao +space
# A field that resets drops its preedit; the service commits the composition.
expect_front "1 text: nihao|1 preedit: |1 candidates: " nihao reset
# A password field gets the keys as typed, and no composition; the field
# made plain again composes.
expect_front "1 text: nihao|1 preedit: |1 candidates: " password nihao
expect_front "1 text: abc*你好|1 preedit: |1 candidates: " password abc plain nihao +space
# A field that turns into a password field mid-composition gets nothing of it.
expect_front "1 text: |1 preedit: |1 candidates: " nihao password

# The service stalls mid-composition: fcitx5 waits for it once, then the
# keys go to the application until it answers again; the composition it
# kept is dropped, never typed twice.
expect_front "1 text: ha*你好|1 preedit: |1 candidates: " ni stop ha cont sleep:1 nihao +space

# The service killed mid-composition: fcitx5 goes on, the letters the field
# showed go in as typed, the add-on starts the service again and the next
# word types.
before=$(service_pid)
expect_front "1 text: ni|1 preedit: |1 candidates: " ni kill await
# Until the new service has loaded its Chinese engine.
await_front "1 text: 好|1 preedit: |1 candidates: " hao +space
after=$(service_pid)
if [ -n "$after" ] && [ "$after" != "$before" ]; then
  echo "ok: the add-on started the service again"
else
  echo "FAIL: the service was not started again ($before, $after)"
  failures=$((failures + 1))
fi
# Keys typed 1, 3 and 10 s after a crash each show, raw while the new
# service is not ready to type, composed once it is: never nothing.
expect_front "1 text: 你好*a*b*c*" nihao +space kill sleep:1 a sleep:2 b sleep:7 c
await_front "1 text: 你好|1 preedit: |1 candidates: " nihao +space

# A tap of Right Shift switches to English and back; fcitx5's own hot key
# takes only the left one.
expect_front "1 text: hello 你好|1 preedit: |1 candidates: " shift_r hello +space shift_r nihao +space

# Nothing typed in a field of sensitive data (a private window's) is
# learned: a pick of the second row there leaves the first row first (the
# words learned above keep their rows, which a pick never lowers).
expect_front "1 text: $second_row|1 preedit: |1 candidates: " sensitive nihao select:1
expect_front "1 text: |1 preedit: ni'hao|1 candidates: [[]1. $first_row[]] 2. $second_row *" nihao

# TolvType's menu among fcitx5's actions: its languages, English and its
# tools; a language chosen there types.
expect_front "1 text: сайн |1 preedit: |1 candidates: |1 menu: 传统蒙古文;西里尔蒙古文;*中文;英文模式*;*设置…*" \
  menu "pick:西里尔蒙古文" vgay +space
# fcitx5's tray menu shows TolvType's separators as separators, around its
# tools, and no row without a label.
tray=$(front_lines tray)
case "$tray" in
  *"[blank]"*) echo "FAIL: the tray menu shows a row without a label: $tray"; failures=$((failures + 1)) ;;
  *"1 tray: "*";英文模式"*";-;"*";-;设置…;"*) echo "ok: the tray menu -> $tray" ;;
  *) echo "FAIL: the tray menu shows no separators around TolvType's tools: $tray"; failures=$((failures + 1)) ;;
esac

# The user switches the field to the input method of Uyghur: it types
# Uyghur; back in TolvType's own input method, Uyghur stays chosen.
expect_front "1 text: سالام سالام |1 preedit: |1 candidates: |1 im: $uyghur tolvtype" \
  "use:$uyghur" sflfm +space im use:tolvtype sflfm +space im

finish
