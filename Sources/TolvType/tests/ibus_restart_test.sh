#!/bin/sh
# The service as the desktop starts it (the IBus daemon runs the component's
# program when a field selects the engine), ended by a kill as a crash would
# end it and started again, over a Chinese learned-word file damaged anew
# before every start: each start types Chinese all the same, moves the file
# aside as it was, writes a good one as it learns and leaves the sockets of
# the start before it nowhere; --doctor names every file moved aside.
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
await() {
  attempt=0
  until "$@"; do
    attempt=$((attempt + 1))
    [ "$attempt" -le 200 ] || return 1
    sleep 0.05
  done
}
sockets() { find "$ports" -type s 2>/dev/null | wc -l; }
good_file() { [ -f "$learned" ] && grep -q '"lang": "zh"' "$learned" && grep -q '"你": ' "$learned"; }

start_daemon
daemon_pid=$(pgrep -P $$ -x ibus-daemon)
round=0
while read -r name damage; do
  round=$((round + 1))
  aside="$learned.corrupt"
  [ "$round" = 1 ] || aside="$aside.$round"
  printf '%s' "$damage" >"$learned"
  await_typing "$engine" "你好" nihao space
  service=$(pgrep -P "$daemon_pid" -f "$program")
  # The start before this one was killed with its two sockets open.
  [ "$(sockets)" = 2 ] || fail "$name: $(sockets) sockets after the start, expected the new service's 2"
  [ "$(cat "$aside" 2>/dev/null)" = "$damage" ] || fail "$name: the file is not kept as $aside"
  # The field's focus leaving saves what was learned.
  await good_file || fail "$name: no good learned file written after the typing: $(cat "$learned")"
  [ -n "$service" ] || { fail "$name: the daemon runs no service"; break; }
  kill -KILL $service
  await sh -c "! kill -0 $service 2>/dev/null" || fail "$name: the killed service still runs"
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
