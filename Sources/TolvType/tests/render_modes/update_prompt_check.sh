# The update prompt mode: status 1 and nothing written without a folder or
# with one that cannot be made; with one, silently the twelve pictures of the
# six phases, light and dark, each 420×260 and each phase and appearance
# drawn differently.
. "$(dirname "$0")/common.sh"

mkdir "$work/here"
(cd "$work/here" && run_mode 1 update-none --render-update)
[ -z "$(ls -A "$work/here")" ] || fail "--render-update without a folder wrote: $(ls -A "$work/here")"
[ ! -s "$work/update-none.out" ] || fail "--render-update without a folder printed: $(cat "$work/update-none.out")"

# A folder that cannot be made fails every picture, still silently.
touch "$work/plain-file"
run_mode 1 update-blocked --render-update "$work/plain-file/out"
[ ! -s "$work/update-blocked.out" ] || fail "--render-update printed: $(cat "$work/update-blocked.out")"

run_mode 0 update --render-update "$work/update/new" ignored
[ ! -s "$work/update.out" ] || fail "--render-update printed: $(cat "$work/update.out")"
set --
for phase in checking found downloading installing uptodate failed; do
  set -- "$@" "update-$phase.png" "update-$phase-dark.png"
done
expect_files "$work/update/new" "$@"
(cd "$work/update/new" && picture_sizes "$@") >"$work/update.sizes"
awk '$2 != "420x260" { print; bad = 1 } END { exit bad }' "$work/update.sizes" >&2 ||
  fail "an update picture is not 420×260"
# Every picture differs from every other: the phases draw themselves, and the
# dark appearance reaches the prompt.
[ "$(cd "$work/update/new" && cksum "$@" | awk '{ print $1 }' | sort -u | wc -l)" = 12 ] ||
  fail "two update pictures are the same"
