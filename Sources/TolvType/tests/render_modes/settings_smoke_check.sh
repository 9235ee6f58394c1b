# The settings self-check: every check passes over a store of its own, twice
# in a row alike, and the user's own settings file stays as it was.
. "$(dirname "$0")/common.sh"

settings="$XDG_CONFIG_HOME/TolvType"
mkdir -p "$settings"
printf '[General]\nui.skin="pine"\nrecall.typoCorrection=false\n' >"$work/user.ini"
for file in "$settings"/*.ini; do [ -e "$file" ] && fail "a settings file before the run: $file"; done

run_mode 0 first --settings-smoke
[ "$(grep -c '^  ✓ ' "$work/first.out")" = 39 ] || fail "not 39 passed checks: $(cat "$work/first.out")"
grep -q '^  ✗ ' "$work/first.out" && fail "a check failed: $(cat "$work/first.out")"
[ "$(tail -n 2 "$work/first.out" | head -n 1)" = "" ] || fail "no empty line before the outcome"
[ "$(tail -n 1 "$work/first.out")" = "设置往返自检通过。" ] || fail "no passing line: $(cat "$work/first.out")"
expect_printed first "== 设置往返自检 =="
for heading in "出厂值:" "写入-读出往返:" "界面本地化:" "皮肤色板:" "召回掩码组装:" "即时生效通知:" "恢复默认:"; do
  expect_printed first "$heading"
done
[ -e "$settings/cn.sarvelun.inputmethod.TolvType.smoke.ini" ] && fail "the check's store was left behind"

# The program's own settings, named after its bundle, are not the check's.
for file in "$settings"/*.ini; do [ -e "$file" ] && fail "the run wrote $file"; done
cp "$work/user.ini" "$settings/cn.sarvelun.inputmethod.TolvType.ini"
run_mode 0 second --settings-smoke
cmp -s "$work/first.out" "$work/second.out" || fail "a second run printed otherwise: $(cat "$work/second.out")"
cmp -s "$work/user.ini" "$settings/cn.sarvelun.inputmethod.TolvType.ini" || fail "the user's settings changed"
exit 0
