# What the tests that drive rumo's position dialogs share; sourced after program_session.sh, with
# $log the RUMO_MESSAGE_LOG, $pid the running program and $main_pattern the title of the main
# window to drive. It brings rumo's boxes (rumo_boxes.sh) with it.
#   sums folder pattern       "sha1  name" of the files the pattern matches there
#   delete_typed dialog name asked  "Löschen" of the typed name; a question answered Ja
#   quit [cmd]                quit_rumo (cmd as there), and rumo must end with 0

# shellcheck source=rumo_boxes.sh
source "$(dirname "${BASH_SOURCE[0]}")/rumo_boxes.sh"

sums() {  # folder pattern -> "sha1  name" lines of the files the pattern matches there
  (cd "$1" && for f in $2; do [ -e "$f" ] && sha1sum -- "$f"; done)
}

# Types `name` into the open dialog and presses its "Löschen" (below the preview, right of the
# file list); answers the question, when `asked` is 1, with Ja.
delete_typed() {  # dialog name asked
  local dialog=$1 box
  xdotool windowfocus --sync "$dialog" 2> /dev/null
  # Into the name field: after a "Löschen" the button has the focus.
  xdotool mousemove --window "$dialog" 185 358 click 1
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
  sleep 0.5
  # A click beside the name closes the completer's list before the button is pressed.
  xdotool mousemove --window "$dialog" 40 358 click 1
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove --window "$dialog" $((WIDTH - 220)) 320 click 1
  box=$(box_window 20) || fail "no box after Löschen of $2: $(cat "$log")"
  [ "$3" = 1 ] || return 0
  has "wirklich gelöscht werden?" || fail "Löschen of $2 asked: $(cat "$log")"
  xdotool windowfocus --sync "$box" 2> /dev/null
  xdotool key Return
  sleep 1.5
}

quit() { quit_rumo "$@" || fail "rumo ended with $?: $(cat "$log")"; }
