#!/bin/sh
# A key's round trip on fcitx5: from an application's key to fcitx5's answer
# (the synchronous part, during which fcitx5's loop waits on the input
# method) and to the candidate panel's update, through fcitx5's D-Bus front
# into a private fcitx5, for fcitx5's keyboard alone (fcitx5's own cost),
# fcitx5's own pinyin engine when fcitx5-pinyin is installed, and TolvType
# through its add-on and service. Prints p50 and p99 per input method of the
# press, of the release (which asks no work of the input method: beside
# fcitx5's keyboard, the cost of the hop alone) and of the panel's update.
#   fcitx5_key_round_trip.sh PROGRAM ADDON_OUTPUT SYSTEM_ADDON_FOLDER [WORDS]
# PROGRAM is the bundle's TolvType, ADDON_OUTPUT the build's "fcitx5" folder,
# SYSTEM_ADDON_FOLDER fcitx5's own add-on folder; WORDS (default 400) times
# "nihao" and Space are typed into each input method.
set -u
# The session helper runs the script again under a session bus of its own,
# with the first three arguments.
export TOLV_FCITX5_BENCH_WORDS="${TOLV_FCITX5_BENCH_WORDS:-${4:-400}}"
export TOLV_FCITX5_TESTS="$(cd "$(dirname "$0")/../Sources/TolvType/tests" && pwd)"
bench="$(cd "$(dirname "$0")" && pwd)"
set -- "$1" "$2" "$3"
. "$TOLV_FCITX5_TESTS/fcitx5_session.sh"

items="keyboard-us tolvtype"
if [ -f "$system_addons/libpinyin.so" ]; then
  items="keyboard-us pinyin tolvtype"
  export TOLV_FCITX5_KEEP="pinyin punctuation"
fi
use_language zh
install_addon_for_user
start_fcitx5 "$items"
# The service started and its Chinese engine loaded.
await_front "1 text: 你好|1 preedit: |1 candidates: " nihao +space
"$front_python" "$bench/fcitx5_key_round_trip.py" "$TOLV_FCITX5_BENCH_WORDS" $items
