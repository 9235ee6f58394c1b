#!/bin/sh
# The program as the desktop's input method, end to end: an application
# types through an IBus daemon of its own into the TolvType engine process,
# which the daemon knows from the component file the bundle's tool writes.
#   ibus_typing_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER
set -u
. "$(dirname "$0")/tolvtype_on_ibus.sh"

# use_language CODE: the input language every new input context starts in.
use_language() {
  printf '[General]\ninput.language="%s"\n' "$1" >"$settings"
}

use_language mn_cyrl
start_daemon
start_engine "$program"
await_typing "$engine" "сайн " vgay space

# Cyrillic Mongolian on its keyboard layout: the composition's first
# candidate is committed with Space.
expect_typing "$engine" "байна " dgayg space
expect_typing "$engine" "монгол сайн " bkyukl space vgay space
# Shift alone switches to Latin letters, which reach the application as
# typed, and back.
expect_typing "$engine" "hello world" shift hello space world shift
expect_typing "$engine" "hello сайн " shift hello space shift vgay space

# Chinese pinyin: the first candidate of the whole keys is committed with
# Space, once the Chinese engine has loaded.
use_language zh
await_typing "$engine" "中国人" zhongguoren space
expect_typing "$engine" "中国" zhongguo 1
# Keys typed at once after the field asked for the engine reach it, though
# IBus replaces the field's engine instance meanwhile.
TOLV_IBUS_AT_ONCE=1 expect_typing "$engine" "你好" nihao space

# Traditional Mongolian: Space commits the word the keys spell, and a space
# parts it from the next word, also in an application that reports no text
# around the caret (a terminal), where the engine goes by what it wrote.
use_language mvf
await_typing "$engine" "ᠮᠣᠩᠭᠣᠯ" monggol space
expect_typing "$engine" "ᠮᠣᠩᠭᠣᠯ ᠮᠣᠩᠭᠣᠯ ᠮᠣᠩᠭᠣᠯ" monggol space monggol space monggol space
TOLV_IBUS_NO_SURROUNDING=1 expect_typing "$engine" "ᠮᠣᠩᠭᠣᠯ ᠮᠣᠩᠭᠣᠯ ᠮᠣᠩᠭᠣᠯ" monggol space monggol space monggol space
# "latin" stored as the input language names none: every field of the
# service, the second as the first, types the edition's first language.
use_language latin
expect_typing "$engine" "ᠬᠡᠯᠯᠥ" hello space
expect_typing "$engine" "ᠬᠡᠯᠯᠥ" hello space

finish
