# Sourced by the xterm tests once their display and input-method framework
# run: two xterm terminals typed into through X's input methods, each
# running a line editor (Python's readline, as a shell's) that writes the
# lines typed into a file of its own.
#
#   open_terminals INPUT_METHOD  opens terminal 1 at the top and terminal 2
#                                below it, typing through the X input method
#                                of that name (first, second: their windows)
#   terminals_text STEP...       what the steps typed (see below)
#   expect_terminals EXPECTED STEP...
#                                compares what the steps typed with EXPECTED
#   await_terminals EXPECTED STEP...
#                                the same, again and again until it matches,
#                                for up to a minute
#
# engine_pid, when set, is the program whose composition window a change of
# focus waits for to go.

# terminal N X Y: terminal N at (X, Y), writing the lines typed into it to file N.
terminal() {
  : >"$session_root/typed$1"
  xterm -title "terminal $1" -geometry 40x4+"$2"+"$3" -xrm "XTerm*inputMethod: $terminal_input_method" \
    -e /usr/bin/python3 "$(cd "$(dirname "$0")" && pwd)/line_editor.py" "$session_root/typed$1" \
    >"$session_root/terminal$1.log" 2>&1 &
  session_pids="$session_pids $!"
  # Said on the error output: the caller takes the window id from the output.
  poll 201 0.05 shows_window "^terminal $1\$" ||
    { echo "FAIL: xterm did not start" >&2; cat "$session_root/terminal$1.log" >&2; exit 1; }
  echo "$window_id"
}
# shows_composition: whether the program's composition window shows (it has
# the composition for its title, the program's other windows its name).
shows_composition() {
  [ -n "${engine_pid:-}" ] || return 1
  for window in $(xdotool search --onlyvisible --pid "$engine_pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" = TolvType ] || return 0
  done
  return 1
}
shows_no_composition() { ! shows_composition; }
# await_composition WORD: waits, five seconds at most, until the program's
# composition window shows WORD, the keys typed last: a change of focus then
# meets the whole composition, however late a busy machine's answers come.
await_composition() {
  [ -n "${engine_pid:-}" ] || return 0
  poll 51 0.1 shows_composition_of "$1"
}
shows_composition_of() {
  [ -n "$(xdotool search --all --onlyvisible --pid "$engine_pid" --name "^$1\$" 2>/dev/null)" ]
}
# switch N: terminal N takes the focus at once, as a window manager gives it:
# each terminal tells the framework of its own focus change, in either order.
switch() {
  if [ "$1" = 1 ]; then id="$first"; else id="$second"; fi
  xdotool windowfocus --sync "$id"
}
# focus N: terminal N takes the focus, as a window manager gives it on a click.
# The terminal that has it loses it first, and N takes it once the program
# has seen it go (its composition window is gone; five seconds at most).
focus() {
  if [ "$1" = 1 ]; then id="$first"; else id="$second"; fi
  if [ "$(xdotool getwindowfocus 2>/dev/null)" != "$id" ]; then
    xdotool windowfocus --sync "$root"
    poll 51 0.1 shows_no_composition
  fi
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1 windowfocus --sync "$id"
}
open_terminals() {
  terminal_input_method="$1"
  first=$(terminal 1 0 0) || exit 1
  second=$(terminal 2 0 200) || exit 1
  root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
}
# terminals_text STEP...: what the steps typed into the two terminals (the
# lines ended with Return), joined by "|", and for each step "?TEXT" or
# "?-TEXT" "=TEXT" when the program shows a window of that title then, else
# "=-". The first terminal has the focus at the start. A step is "@N"
# (terminal N takes the focus), "%N" (terminal N takes it at once, the
# terminals telling the framework in either order), "!" (a click inside the terminal
# that has the focus), "?TEXT" (whether the window shows, given five seconds
# to appear),
# "?-TEXT" (the same, given five seconds to go), "+KEY" (a key as X names it)
# or a word typed key by key. The files are read once each terminal wrote a
# line for each Return typed into it.
terminals_text() {
  before1=$(wc -l <"$session_root/typed1")
  before2=$(wc -l <"$session_root/typed2")
  lines1=$before1
  lines2=$before2
  focus 1
  focused=1
  shown=""
  typed=""
  for step in "$@"; do
    case "$step" in
      @* | %* | !) [ -z "$typed" ] || await_composition "$typed" ;;
    esac
    typed=""
    case "$step" in
      @*) focused="${step#@}"; focus "$focused" ;;
      %*) focused="${step#%}"; switch "$focused" ;;
      !) focus "$focused" ;;
      \?-*) shown="$shown=$(shows "${step#\?-}" gone)" ;;
      \?*) shown="$shown=$(shows "${step#\?}" shown)" ;;
      +Return) xdotool key --clearmodifiers Return; eval "lines$focused=\$((lines$focused + 1))" ;;
      +*) xdotool key --clearmodifiers "${step#+}" ;;
      *) xdotool type --delay 40 "$step"; typed="$step" ;;
    esac
    sleep 0.3
  done
  # The engine answers on its own time on a busy machine, and a Return it
  # passes on reaches the terminal behind the commits before it: the lines
  # are in once there are as many as Returns typed (half a minute at most).
  poll 301 0.1 wrote_lines
  printf '%s|%s%s' "$(tail -n +$((before1 + 1)) "$session_root/typed1" | paste -sd ' ')" \
    "$(tail -n +$((before2 + 1)) "$session_root/typed2" | paste -sd ' ')" "$shown"
}
# wrote_lines: whether each terminal's file holds the lines its Returns ask.
wrote_lines() {
  [ "$(wc -l <"$session_root/typed1")" -ge "$lines1" ] && [ "$(wc -l <"$session_root/typed2")" -ge "$lines2" ]
}
# shows TEXT UNTIL: TEXT when a window of that title shows, else "-", once
# it is UNTIL (shown or gone) or five seconds have passed.
shows() {
  poll 50 0.1 window_is "$1" "$2"
  if [ "$now" = shown ]; then echo "$1"; else echo -; fi
}
# window_is TEXT STATE: whether a window of that title is STATE (shown or
# gone), as now says.
window_is() {
  if shows_window "^$1\$"; then now=shown; else now=gone; fi
  [ "$now" = "$2" ]
}
expect_terminals() {
  expected="$1"
  shift
  expect_shown terminals_text "" "$expected" 0 "$@"
}
# await_terminals EXPECTED STEP...: the same steps again and again until the
# terminals show what is expected (a service still loading its language),
# for up to a minute.
await_terminals() {
  expected="$1"
  shift
  await_shown terminals_text "$expected" 0 "$@"
}
