# rumo's message boxes for the tests that run it under Xvfb; sourced after program_session.sh,
# with $log the RUMO_MESSAGE_LOG and $pid the running program.
#   box_window [n]            the id of a box of the program (n tries of 0.5 s, 8)
#   answer_boxes [key]        answers every box with the key (Return) until none is left
#   answer_boxes_alive        the same, and the program must still run
#   dismiss                   Return in a box, when one comes in 4 s
#   say_no                    a question (whether to save) answered "Nein", for quit_rumo
#   insert_picture            Strg+L in the main window (the log emptied first), boxes answered
#   create_refused label      "Erstellen" in `calc` (numeric_output) where the document cannot
#                             be written: no question before the refusal, the boxes answered

# A box of the program (or its question): a window named only "KV-RUMO" besides the main window,
# which has that name too until its position is open. Waits up to tries × 0.5 s.
box_window() {  # [tries]
  local ids count
  for _ in $(seq 1 "${1:-8}"); do
    ids=$(xdotool search --onlyvisible --name "^KV-RUMO$" 2> /dev/null)
    count=$(echo "$ids" | grep -c .)
    if xdotool search --onlyvisible --name "^KV-RUMO/" > /dev/null 2>&1; then
      [ "$count" -ge 1 ] && { echo "$ids" | tail -1; return 0; }
    else
      [ "$count" -ge 2 ] && { echo "$ids" | tail -1; return 0; }
    fi
    kill -0 "$pid" 2> /dev/null || return 1
    sleep 0.5
  done
  return 1
}
# Answers every box with the key (OK of a message: Return) until none is left.
answer_boxes() {  # [key, default Return]
  local box
  for _ in $(seq 1 10); do
    box=$(box_window) || break
    xdotool windowfocus --sync "$box" 2> /dev/null || true
    xdotool key "${1:-Return}"
    sleep 1
  done
}
# The same, and the program must still run.
answer_boxes_alive() {
  answer_boxes
  kill -0 "$pid" 2> /dev/null || fail "rumo ended: $(cat "$log" 2> /dev/null)"
}

dismiss() {
  local box
  box=$(box_window 8) || return 0
  press "$box" Return
}

say_no() {
  local box
  box=$(box_window 4) && press "$box" alt+n
}

# The view's picture into the position's picture document, by a real key press.
insert_picture() {
  : > "$log"
  xdotool windowfocus --sync "$main" 2> /dev/null || true
  xdotool key ctrl+l
  sleep 2
  answer_boxes_alive
}

# "Erstellen" stands at the right of the page, above the document list's buttons. A question
# whether to continue the document must not come before the box that says why it cannot be.
create_refused() {  # label
  local WIDTH HEIGHT
  : > "$log"
  eval "$(xdotool getwindowgeometry --shell "$calc")"
  xdotool mousemove --window "$calc" $((WIDTH - 145)) $((HEIGHT - 201)) click 1
  sleep 2
  if [ "$(boxes)" -eq 0 ] && box_window 2 > /dev/null; then
    fail "$1: a question came before the refusal (no box said why)"
  fi
  answer_boxes_alive
}
