# Sourced by the desktop tests' session helpers (ibus_session.sh,
# fcitx5_session.sh): the waits their tests share. A desktop answers on its
# own time, later on a busy machine: a test waits for what it needs to see,
# a bounded number of tries.
#
#   poll TRIES SECONDS COMMAND...
#                    runs COMMAND until it succeeds, at most TRIES times,
#                    SECONDS apart; false if it never did (COMMAND runs in
#                    the test's shell: what it sets stays set)
#   prints EXPECTED COMMAND...
#                    whether COMMAND prints EXPECTED; what it printed is in
#                    shown
#   prints_like PATTERN COMMAND...
#                    the same with a pattern (shell wildcards)
#   shows_window REGEX
#                    whether a visible X window's name matches REGEX; the
#                    first one's id is in window_id
#   found_file NAME  whether a file of that name is in the user's data
#                    folder (a language's model file once written)

poll() {
  until poll_once "$@"; do
    [ "$1" -gt 1 ] || return 1
    sleep "$2"
    # The count lives in the arguments: COMMAND may poll too.
    poll_left=$(($1 - 1))
    shift
    set -- "$poll_left" "$@"
  done
}
poll_once() {
  shift 2
  "$@"
}

prints() {
  shown=$(shift; "$@")
  [ "$shown" = "$1" ]
}

prints_like() {
  shown=$(shift; "$@")
  # shellcheck disable=SC2254
  case "$shown" in $1) return 0 ;; esac
  return 1
}

shows_window() {
  window_id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$window_id" ]
}

found_file() { [ -n "$(find "$XDG_DATA_HOME" -name "$1" 2>/dev/null)" ]; }
