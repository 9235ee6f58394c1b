# Sourced by the checks of the program's render and self-check modes, each
# run as `sh CHECK PROGRAM`: a private home for the program, and helpers that
# run a mode and check what it wrote.
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
  XDG_CACHE_HOME="$work/home/cache" QT_QPA_PLATFORM=offscreen
unset TOLV_RENDER_BACKDROP TOLV_RENDER_DARK TOLV_RENDER_HEIGHT

fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# config_listing FILE: every file and folder of the program's configuration
# folder in the private home, one a line, into FILE.
config_listing() {
  (cd "$XDG_CONFIG_HOME" 2>/dev/null && find . -path ./TolvType -o -path './TolvType/*' | sort) >"$1" || :
}

# run_mode STATUS NAME ARGUMENT...: runs the program with the arguments; its
# standard output is kept in $work/NAME.out. Fails unless it exits with
# STATUS, and when the run left anything in the program's configuration
# folder (a settings file, a lock file, the folder): a mode keeps its
# settings to itself.
run_mode() {
  want=$1
  name=$2
  shift 2
  config_listing "$work/$name.config.before"
  got=0
  "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" || got=$?
  [ "$got" = "$want" ] || fail "TolvType $*: exit status $got, expected $want; it said: $(cat "$work/$name.out" "$work/$name.err")"
  config_listing "$work/$name.config.after"
  left=$(comm -13 "$work/$name.config.before" "$work/$name.config.after")
  [ -z "$left" ] || fail "TolvType $* left in $XDG_CONFIG_HOME: $left"
}

# expect_files FOLDER NAME...: the folder holds exactly these files.
expect_files() {
  folder=$1
  shift
  (cd "$folder" && ls -A) | sort >"$work/files.got"
  printf '%s\n' "$@" | sort >"$work/files.want"
  diff "$work/files.want" "$work/files.got" >&2 || fail "unexpected files in $folder"
}

# expect_printed NAME TEXT: the mode's output holds the line TEXT.
expect_printed() {
  grep -qxF -- "$2" "$work/$1.out" || fail "no line \"$2\" in: $(cat "$work/$1.out")"
}

# picture_sizes FILE...: checks that every file is a whole PNG picture that
# is not of one colour, and prints "NAME WIDTHxHEIGHT" for each.
picture_sizes() {
  PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here/.." python3 "$here/picture_sizes.py" "$@"
}
