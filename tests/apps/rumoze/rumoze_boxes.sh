# rumoze's menu and message boxes for the tests that run it under Xvfb; sourced after
# program_session.sh, with $log the RUMO_MESSAGE_LOG and $pid the running program.

# Opens "Datei" with Alt+D and takes the item of the letter; then waits for the program's end or a
# window of the name pattern (default: a box). A few tries while the window settles.
file_menu() {  # main window id, letter [, name pattern]
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$1" 2> /dev/null || true
    xdotool key --clearmodifiers alt+d
    sleep 0.5
    xdotool key "$2"
    for _ in 1 2 3 4 5 6; do
      sleep 0.5
      kill -0 "$pid" 2> /dev/null || return 0
      xdotool search --onlyvisible --name "${3:-^KV-RUMO/ZE\$}" > /dev/null 2>&1 && return 0
    done
    xdotool key Escape Escape
  done
  return 1
}
# Answers every box with OK (Return) until none is left.
answer_boxes() {
  local box
  for _ in $(seq 1 10); do
    box=$(xdotool search --onlyvisible --name "^KV-RUMO/ZE\$" 2> /dev/null | head -1)
    [ -n "$box" ] || break
    xdotool windowfocus --sync "$box" 2> /dev/null || true
    xdotool key Return
    sleep 1
  done
}
