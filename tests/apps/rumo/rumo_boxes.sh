# rumo's message boxes for the tests that run it under Xvfb; sourced after program_session.sh,
# with $log the RUMO_MESSAGE_LOG and $pid the running program.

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
