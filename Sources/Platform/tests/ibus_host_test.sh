#!/bin/sh
# The IBus host end to end: an application types through a daemon of its own
# into an engine process whose controller is trivial (ibus_echo_engine.cpp).
#   ibus_host_test.sh ECHO_ENGINE TEST_APPLICATION
set -u
engine_program="$1"
export TOLV_IBUS_APPLICATION="$2"
. "$(dirname "$0")/ibus_session.sh"

start_engine "$engine_program"
expect_typing tolv-echo "AB" ab space
expect_typing tolv-echo "AC" ab backspace c space
# Shift alone types through to the application and back; the preedit waits.
expect_typing tolv-echo "cdABEF" ab shift cd shift ef space
# A key the engine leaves alone reaches the application after the preedit.
expect_typing tolv-echo "X 
preedit: y" x space space y
finish
