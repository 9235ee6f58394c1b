#!/bin/sh
# The IBus host end to end: an application types through a daemon of its own
# into an engine process whose controller is trivial (ibus_echo_engine.cpp).
#   ibus_host_test.sh ECHO_ENGINE TEST_APPLICATION
set -u
engine_program="$1"
export TOLV_IBUS_APPLICATION="$2"
session_helpers=$(dirname "$0")
. "$session_helpers/ibus_session.sh"

start_daemon
start_engine "$engine_program"
expect_typing tolv-echo "AB" ab space
expect_typing tolv-echo "AC" ab backspace c space
# Keys typed at once after the field asked for the engine, while IBus
# replaces the engine instance the field had, all reach the composition.
TOLV_IBUS_AT_ONCE=1 expect_typing tolv-echo "AB" ab space
# Shift alone types through to the application and back; the preedit waits.
expect_typing tolv-echo "cdABEF" ab shift cd shift ef space
# The engine's menu reaches the controller as properties: its first item
# turns typing through on.
expect_typing tolv-echo "ab" property:menu.0 ab
# A password field gets every key as typed.
expect_typing tolv-echo "ABcd " ab space password cd space
# Writes over text before the caret go through what the application reports.
expect_typing tolv-echo "ABABC!" ab space ab space cd space tab
expect_typing tolv-echo "!" tab x space tab
# The preedit is committed in the application's own field when the focus
# leaves it or the field is reset; the engine only forgets it, and nothing
# is written twice.
expect_typing tolv-echo "abCD" ab focusout focusin cd space
expect_typing tolv-echo "abCD" ab reset cd space
# A field that takes the focus from another of the same input context starts
# with its own text, which it reports after the focus came.
expect_typing tolv-echo "xy[xy]" ab space field:xy /
# An application that reports no text around the caret still gets what an
# edit of that text writes.
TOLV_IBUS_NO_SURROUNDING=1 expect_typing tolv-echo "AB!" ab space tab
# Keys sent as key symbols without key codes type as well.
expect_typing tolv-echo "AB" nocode:ab space
# A key the engine leaves alone reaches the application after the preedit.
expect_typing tolv-echo "X 
preedit: y" x space space y
finish
