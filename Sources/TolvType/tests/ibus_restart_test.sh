#!/bin/sh
# The service as the desktop starts it (the IBus daemon runs the component's
# program when a field selects the engine), ended by a kill as a crash would
# end it, with its keeper, and started again, over a Chinese learned-word
# file damaged anew before every start: each start types Chinese all the
# same, moves the file aside as it was, writes a good one as it learns and
# leaves the sockets of the start before it nowhere; --doctor names every
# file moved aside.
#   ibus_restart_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER
set -u
. "$(dirname "$0")/tolvtype_on_ibus.sh"
printf '[General]\ninput.language="zh"\n' >"$settings"
learned="$XDG_DATA_HOME/TolvType/user/zh_user.json"
ports="$XDG_RUNTIME_DIR/TolvType-$(id -u)/ports"
mkdir -p "$(dirname "$learned")"
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
# await CONDITION...: waits up to ten seconds for a condition of the service.
await() { poll 201 0.05 "$@"; }
sockets() { find "$ports" -type s 2>/dev/null | wc -l; }
good_file() { [ -f "$learned" ] && grep -q '"lang": "zh"' "$learned" && grep -q '"你": ' "$learned"; }
# mine NAME: the processes named NAME of this test's session.
mine() {
  for pid in $(pgrep -x "$1"); do
    grep -qz "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
  done
}
gone() { ! kill -0 "$1" 2>/dev/null; }

start_daemon
round=0
while read -r name damage; do
  round=$((round + 1))
  aside="$learned.corrupt"
  [ "$round" = 1 ] || aside="$aside.$round"
  # The service before, stopped so that it writes nothing more, and its
  # keeper, which would start it again at once, go with a kill after the
  # damage; the daemon starts the next service when the field selects it.
  service=$(mine TolvType)
  [ -z "$service" ] || kill -STOP $service
  printf '%s' "$damage" >"$learned"
  if [ -n "$service" ]; then
    kill -KILL $(mine tolvtype-keeper) $service
    await gone $service || fail "$name: the service before still runs"
  fi
  await_typing "$engine" "你好" nihao space
  # The start before this one was killed with its three sockets open (its
  # readiness port, its handshake marker, its claim on the daemon).
  [ "$(sockets)" = 3 ] || fail "$name: $(sockets) sockets after the start, expected the new service's 3"
  [ "$(cat "$aside" 2>/dev/null)" = "$damage" ] || fail "$name: the file is not kept as $aside"
  await good_file || fail "$name: no good learned file written after the typing: $(cat "$learned")"
done <<'EOF'
empty
not-JSON not json
trailing-garbage {"v": 1, "lang": "zh", "n": 1, "uni": {"好": 1}, "bi": {}}}x
another-language's {"v": 1, "lang": "mn_cyrl", "n": 1, "uni": {"сайн": 1}, "bi": {}}
counts-summing-to-infinity {"v": 1, "lang": "zh", "n": 2, "uni": {"你": 1e308, "好": 1e308}, "bi": {}}
EOF

"$program" --doctor >"$session_root/doctor.txt" 2>&1
for aside in "$learned.corrupt" "$learned.corrupt.2" "$learned.corrupt.5"; do
  grep -qF "zh 学习记录文件曾无法读取,已移到 $aside," "$session_root/doctor.txt" ||
    fail "--doctor does not name $aside: $(grep -F 学习记录 "$session_root/doctor.txt")"
done

finish
