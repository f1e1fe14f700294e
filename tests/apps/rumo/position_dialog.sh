# What the tests that drive rumo's position dialogs share; sourced after program_session.sh and
# rumo_boxes.sh, with $log the RUMO_MESSAGE_LOG, $pid the running program and $main_pattern the
# title of the main window to drive.

has() { grep -qF -- "$1" "$log"; }
sums() {  # folder pattern -> "sha1  name" lines of the files the pattern matches there
  (cd "$1" && for f in $2; do [ -e "$f" ] && sha1sum -- "$f"; done)
}

# An item of the menu "Position": the menu bar is reached with Alt alone; `downs` more Downs lead
# from the first item to the wanted one. Waits for the window named `expect`.
position_menu() {  # downs expect -> window id
  local main window
  for _ in 1 2 3 4 5; do
    main=$(xdotool search --onlyvisible --name "$main_pattern" 2> /dev/null | head -1)
    [ -n "$main" ] && xdotool windowfocus --sync "$main" 2> /dev/null
    xdotool key --clearmodifiers alt
    sleep 0.5
    xdotool key Down
    sleep 0.5
    for _ in $(seq 1 "$1"); do xdotool key Down; done
    xdotool key Return
    window=$(find_window "$2" 10) && { echo "$window"; return 0; }
    xdotool key Escape Escape
  done
  return 1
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

quit() {  # "Position" > "Beenden", the last item
  local main
  for _ in 1 2 3; do
    main=$(xdotool search --onlyvisible --name "$main_pattern" 2> /dev/null | head -1)
    [ -n "$main" ] && xdotool windowfocus --sync "$main" 2> /dev/null
    xdotool key --clearmodifiers alt
    sleep 0.5
    xdotool key Down
    sleep 0.5
    xdotool key Up Return
    sleep 1.5
    kill -0 "$pid" 2> /dev/null || break
    xdotool key Escape Escape
  done
  wait_exit || fail "rumo ended with $?: $(cat "$log")"
}
