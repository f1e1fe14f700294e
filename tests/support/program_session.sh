#!/usr/bin/env bash
# What the tests share that run a real program under an X server of their own
# (tests/support/xvfb_run.sh) and drive it with xdotool as a user would: a working folder that is
# also HOME, the settings folder and the runtime folder, removed at the end with a program that
# still runs stopped; pictures kept in RUMO_SHOT_DIR when that names a folder (`out`); the message
# log `log` (RUMO_MESSAGE_LOG: every box the programs show is appended to it).
# Source it after setting `program` to the program's name (for messages) and, where used,
# `sample` to the sample position; start the program with `launch`, which keeps its process id
# in `pid`.
#
# All programs
#   fail text                 says FAIL and ends the test
#   find_window pattern [n]   the id of a visible window of that name (n tries of 0.5 s, 60)
#   idle                      waits until the program has done what it is doing
#   wait_exit                 waits up to 30 s for the program's end; its exit code
#   ends_with code [label]    wait_exit, and fails unless the program ended with that code
#   launch [-f KiB] cmd...    empties the log, starts cmd in the background (under a file-size
#                             limit with -f); its output goes where the caller sends it
#   stop [signal]             kills the program (SIGTERM or the signal) and waits for it
#   alive                     true while the program runs
#   boxes                     how many boxes the log holds
#   has text                  true when the log holds the text
#   check label why ok        a check that goes on: "ok label" when ok is 1, else FAIL and counted
#   checks_passed             fails when a check failed
#   copy_sample path          a copy of $sample at path, its folder made
#   current_position path     makes the position current in the settings, as rumo hands it over
#   needs_beside cmd name...  fails unless each program name stands beside cmd
#   appears path [n]          true once the path exists (n tries of 0.5 s, 20)
#   own_tmpdir                TMPDIR a folder of the test's own ($work/tmp)
#   large_position name bays storeys  `pos`, a plane frame at $work/pos/name by $make_position
#   size_limit limit          prlimit's file-size limit (soft:hard) on the running program
#   folder_state folder       every entry of the folder with a checksum of each file
#   click window x y          a click into the window at x, y, and a second to take it
#   press window key...       the keys in the window, and 1.5 s to take them
#   press_until_gone window key pattern   the key, up to five times, until no such window shows
#   press_until_ended window key          the key, up to five times, until the program ends
#   menu_item n window keys... -- cmd...  a menu by keys, up to n tries, until cmd succeeds
#   make_odd path kind        a folder, a fifo (pipe) or a link to /dev/zero (endless, link)
#   still_odd path kind       true when that is still there as make_odd made it
#   odd_lock lock kind        the lock file a fifo or a folder with a folder in it (folder)
#   lock_kept lock kind       true when it is still there as odd_lock made it
#   said_not_locked position lock label  the log says that the position cannot be locked, and why
#   teq_nowhere position kind  a copy of $sample (its md5 in `before`) whose section database
#                             is a link in a loop or to a missing file (dangling); what the
#                             programs say of that in `reason`
#   damaged_sections          rumod and rumoze beside $rumo; `pos`, a copy of $sample in
#                             $work/p beside a section database `teq` that holds none (its
#                             sha1 in `teq_before`)
#   teq_boxes                 how many boxes in the log name the section database portal.teq
#   answer_until finder key pattern looks tries   answers the boxes `finder` names with the key
#                             until such a window stands alone; counts them in `answered`
#   any_box                   a box of rumo, rumod or rumoze
#   escape_to pattern         answers boxes with Escape until such a window stands alone
# rumo (its boxes: rumo_boxes.sh, the steps in its position dialogs: position_dialog.sh, both
# beside its tests)
#   main_pattern              its main window's name (a script may set another)
#   main_window [label]       waits for the main window, its id in `main`, and 2 s more
#   start_rumo [position]     launches $rumo (output in out.txt), waits for its main window and
#                             until it is idle; false when it does not come to rest
#   saved_sample path         a copy of $sample at path, saved once by rumo ("Speichern")
#   type_name dialog name     the name typed into the dialog's name field, and Return
#   position_menu keys cmd... its menu "Position": Alt, Down, then the keys, until cmd succeeds
#   quit_rumo [cmd]           "Position" > "Beenden"; cmd runs after a try while it still runs
#   new_without_system position away new [label]  "Öffnen... / Neu..." of the name new, its
#                             system type not chosen, once the position's file is moved to away
#   save_as path              "Position" > "Speichern unter..." with the path typed in
#   table_input window pattern  "Eingabe" > "Tabellendialog...", until such a window shows
#   add_coordinate_system     the object dialog's new entry (its id in `object`): a change
#   numeric_output            "Berechnung und Ausgabe" on "Numerische Ausgabe", the print
#                             selection checked; its id in `calc`
#   save_button, end_button   its tool bar's "Sp" and "Ende"
#   message_box               the smallest window named "KV-RUMO", when small enough for a box
#   settle                    answers boxes with Return until the main window stands alone
# rumod
#   rumod_button sheet dx     clicks a button dx pixels from the sheet's right, up to five
#                             times, until a box comes: its id (OK 140, Abbrechen 50)
# rumoze (its menu and boxes: rumoze_boxes.sh beside its tests)
#   rumoze_copy built         a copy of the program in a folder of the test's own (`rumoze`),
#                             so that its configuration folder is the test's too
#   quit_through_menu window [pattern]  "Datei" > "Beenden"; with a pattern, until that window
#   to_main_window pattern    answers its boxes with Return until that window stands alone

# shellcheck disable=SC2034,SC2154 # out is the scripts'; program and sample are set by them
work=$(mktemp -d)
out=${RUMO_SHOT_DIR:-$work}
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

export HOME="$work" RUMO_CONFIG_DIR="$work/config" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work"
unset LC_ALL
command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/install-deps.sh)"
log="$work/messages.log"
export RUMO_MESSAGE_LOG="$log"
failures=0

find_window() {  # name pattern [tries of 0.5 s, default 60] -> window id
  local id=""
  for _ in $(seq 1 "${2:-60}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# Waits until the program has done what it is doing: its processor time grows by less than 50 ms
# in a second (up to a minute).
idle() {
  local before after
  before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || return 1
  for _ in $(seq 1 60); do
    sleep 1
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || return 1
    [ $((after - before)) -lt 5 ] && return 0
    before=$after
  done
  return 1
}

wait_exit() {  # -> exit code of the program, waiting up to 30 s
  for _ in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; local rc=$?; pid=""; return $rc; }
    sleep 0.5
  done
  fail "$program did not end"
}

ends_with() {  # code [label]
  wait_exit
  local rc=$?
  [ "$rc" -eq "$1" ] || fail "${2:+$2: }$program ended with $rc: $(cat "$log" 2>/dev/null)"
}

launch() {  # [-f file-size limit in KiB] command [argument ...]
  : > "$log"
  if [ "$1" = -f ]; then
    local kib=$2
    shift 2
    (ulimit -f "$kib"; exec "$@") &
  else
    "$@" &
  fi
  pid=$!
}

stop() {  # [signal]
  kill ${1:+"-$1"} "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}

alive() { kill -0 "$pid" 2>/dev/null; }
boxes() { grep -c '^\[' "$log" 2>/dev/null || true; }
has() { grep -qF -- "$1" "$log"; }

# A check that does not end the test; checks_passed at the end fails when one did not hold.
check() {  # label what-went-wrong ok (1 or 0)
  if [ "$3" = 1 ]; then echo "ok   $1"; else echo "FAIL $1: $2"; failures=$((failures + 1)); fi
}
checks_passed() { [ "$failures" -eq 0 ] || fail "$failures checks failed"; }

copy_sample() {  # path
  mkdir -p "$(dirname "$1")"
  cp "$sample" "$1" || fail "cannot copy the sample to $1"
}

# rumo hands its position over to the programs it starts through the host settings.
current_position() {  # path
  mkdir -p "$work/config"
  printf '[host]\ncurrent=%s\n' "$1" > "$work/config/host.ini"
}

needs_beside() {  # command name...
  local at=$1 other
  shift
  for other; do
    [ -x "$(dirname "$at")/$other" ] || fail "$other is not beside $at"
  done
}

appears() {  # path [tries of 0.5 s, default 20]
  for _ in $(seq 1 "${2:-20}"); do
    [ -e "$1" ] && return 0
    sleep 0.5
  done
  return 1
}

# Temporary files of the programs go where the test sees them.
own_tmpdir() {
  export TMPDIR="$work/tmp"
  mkdir -p "$TMPDIR"
}

large_position() {  # name bays storeys
  mkdir -p "$work/pos"
  pos="$work/pos/$1"
  "$make_position" "$pos" "$2" "$3" || fail "cannot make the large position"
}

size_limit() {  # limit (soft:hard, as prlimit's --fsize takes it)
  command -v prlimit >/dev/null || fail "prlimit is not installed (util-linux)"
  prlimit --pid "$pid" --fsize="$1" || fail "prlimit"
}

# Every entry of a folder with the sha1 of each file, hidden ones too: "nothing changed, nothing
# added" is one comparison.
folder_state() {  # folder
  (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | sort &&
    find . -type f -exec sha1sum {} + | sort -k 2)
}

click() {  # window x y
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 1
}

press() {  # window keys...
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key "$@"
  sleep 1.5
}

press_until_gone() {  # window key name-pattern
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key --clearmodifiers "$2"
    sleep 1
    xdotool search --onlyvisible --name "$3" >/dev/null 2>&1 || return 0
  done
  return 1
}

press_until_ended() {  # window key
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key "$2"
    sleep 1
    kill -0 "$pid" 2>/dev/null || return 0
  done
  return 1
}

# A menu by keys as a user walks it, with a few tries while the window settles: the window (its
# id, or a name pattern looked up at each try) is focused, the first keys are pressed with
# --clearmodifiers, each further group half a second after the last; then the command says whether
# what was wanted came (its output is the function's). A try that did not is closed with Escape
# Escape.
menu_item() {  # tries window keys [keys ...] -- command [argument ...]
  local tries=$1 window=$2 id group
  local -a groups=()
  shift 2
  while [ "$#" -gt 0 ] && [ "$1" != -- ]; do groups+=("$1"); shift; done
  shift
  for _ in $(seq 1 "$tries"); do
    id=$window
    case $id in *[!0-9]*) id=$(xdotool search --onlyvisible --name "$window" 2>/dev/null | head -1) ;; esac
    [ -n "$id" ] && xdotool windowfocus --sync "$id" 2>/dev/null
    # shellcheck disable=SC2086 # each group is a list of keys
    xdotool key --clearmodifiers ${groups[0]}
    for group in "${groups[@]:1}"; do
      sleep 0.5
      # shellcheck disable=SC2086
      xdotool key $group
    done
    "$@" && return 0
    xdotool key Escape Escape
  done
  return 1
}

make_odd() {  # path kind
  rm -rf "$1"
  case $2 in
    folder) mkdir "$1" ;;
    fifo | pipe) mkfifo "$1" ;;
    endless | link) ln -s /dev/zero "$1" ;;
  esac
}

still_odd() {  # path kind
  case $2 in
    folder) [ -d "$1" ] && [ ! -L "$1" ] ;;
    fifo | pipe) [ -p "$1" ] ;;
    endless | link) [ -L "$1" ] && [ "$(readlink "$1")" = /dev/zero ] ;;
  esac
}

# A lock file "<position>.~lck" that cannot be one. A folder gets a folder in it, so that what is
# in it shows whether it was left alone.
odd_lock() {  # lock kind (fifo or folder)
  case $2 in
    fifo) mkfifo "$1" ;;
    folder) mkdir -p "$1/inhalt" ;;
  esac
}

lock_kept() {  # lock kind
  case $2 in
    fifo) [ -p "$1" ] ;;
    folder) [ -d "$1/inhalt" ] ;;
  esac
}

# Every program says it alike: the position opens read-only, and the lock file is the reason.
said_not_locked() {  # position lock label
  has "Die Position \"$1\" kann nicht gesperrt werden; sie ist schreibgeschützt geöffnet." ||
    fail "$3: $(cat "$log")"
  has "Die Sperrdatei $2 ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät)." ||
    fail "$3: no reason: $(cat "$log")"
}

# The section database a link that leads nowhere: two links on each other (loop, the other one
# b.teq) or a link to weg/x.teq, which is missing (dangling). `reason` is what the programs say
# when they cannot replace it.
teq_nowhere() {  # position kind
  local teq=${1%.rmo}.teq
  local folder=${teq%/*} name=${teq##*/}
  copy_sample "$1"
  before=$(md5sum < "$1")
  case $2 in
    loop)
      ln -s "$folder/b.teq" "$teq"
      ln -s "$teq" "$folder/b.teq"
      reason="$name kann nicht ersetzt werden: Zu viele Ebenen aus symbolischen Verknüpfungen"
      ;;
    dangling)
      ln -s "$folder/weg/x.teq" "$teq"
      reason="$name ist eine symbolische Verknüpfung auf die fehlende Datei $folder/weg/x.teq"
      ;;
  esac
}

# A position handed from rumo to rumod and rumoze whose section database is damaged.
damaged_sections() {
  needs_beside "$rumo" rumod rumoze
  pos="$work/p/portal.rmo"
  teq="$work/p/portal.teq"
  copy_sample "$pos"
  printf 'keine Querschnittsdatenbank\n' > "$teq"
  teq_before=$(sha1sum < "$teq")
}

# Boxes that name the section database since the log was last emptied.
teq_boxes() { grep -c "^\[.*portal\.teq" "$log" 2>/dev/null || true; }

# --- rumo ---

main_pattern="^KV-RUMO/3D|^KV-RUMO/ER"

main_window() {  # [label]
  main=$(find_window "$main_pattern") || fail "${1:+$1: }no main window: $(cat "$log" 2>/dev/null)"
  sleep 2
}

start_rumo() {  # [position]
  launch "$rumo" "$@" > "$work/out.txt" 2>&1
  main=$(find_window "$main_pattern") ||
    fail "no main window${1:+ on $1}: $(cat "$log" "$work/out.txt" 2>/dev/null)"
  idle
}

# The sample as a position in use is: saved once ("Position" > "Speichern", then "Beenden"), so
# that its section database stands beside it.
saved_sample() {  # path
  copy_sample "$1"
  start_rumo "$1"
  position_menu "Down Return" find_window "$main_pattern" 10 >/dev/null
  idle
  [ -f "${1%.rmo}.teq" ] || fail "Speichern wrote no section database"
  quit_rumo || fail "rumo ended with $?: $(cat "$log")"
}

# The name into the name field of a file dialog, in place of what stands there.
type_name() {  # dialog name
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
  sleep 0.5
  press "$1" Return
}

# The menu "Position": the menu bar is reached with Alt alone (Alt+P is the view's key for
# landscape printing), the menu opened with Down; `keys` lead from its first item to the wanted one
# ("Up Return" is the last, "Beenden").
position_menu() {  # keys command [argument ...]
  local keys=$1
  shift
  menu_item 5 "$main_pattern" alt Down "$keys" -- "$@"
}

# After a try of "Beenden": true once the program has ended; while it runs, the command (when given)
# runs, and the try counts when the program has ended after it.
ended_after() {  # [command ...]
  sleep 1.5
  kill -0 "$pid" 2>/dev/null || return 0
  [ "$#" -gt 0 ] || return 1
  "$@"
  ! kill -0 "$pid" 2>/dev/null
}

# "Beenden" is the last item: Up from the first, and Return once the Up has taken.
# shellcheck disable=SC2120 # the tests pass the command
quit_rumo() {  # [command run after a try while the program still runs] -> exit code
  menu_item 5 "$main_pattern" alt Down Up Return -- ended_after "$@"
  wait_exit
}

# The open position is moved away while the dialog shows, so that it cannot be read again; the
# system type of the new name is not chosen (Escape in "Einstellungen").
new_without_system() {  # position away new [label]
  local dialog settings
  dialog=$(position_menu Return find_window "Neue Position anlegen" 6) || fail "${4:+$4: }no open dialog"
  mv "$1" "$2/"
  type_name "$dialog" "$3"
  settings=$(find_window "Einstellungen" 20) || fail "${4:+$4: }no settings dialog for the system type"
  xdotool windowfocus --sync "$settings" 2>/dev/null
  xdotool key Escape
}

save_as() {  # path
  local dialog
  dialog=$(position_menu "Down Down Return" find_window "Position als Kopie sichern" 10) ||
    fail "no dialog \"Speichern unter\""
  type_name "$dialog" "$1"
}

table_input() {  # main window, pattern of the window expected -> its id
  menu_item 3 "$1" alt+e "Down Down Down Return" -- find_window "$2" 20
}

# The new-entry button of the object dialog's first tab adds a coordinate system.
add_coordinate_system() {
  object=$(find_window "Objektdialog") || fail "no object dialog"
  click "$object" 53 302
}

# From the tool bar; then the last tab, and the check box of "Eingabedaten", the first item of
# the print selection, which checks all below it.
numeric_output() {
  click "$main" 427 37
  calc=$(find_window "Berechnung und Ausgabe" 10) || fail "no dialog \"Berechnung und Ausgabe\""
  click "$calc" 713 17
  click "$calc" 49 101
}

save_button() { click "$main" 83 37; }
end_button() { click "$main" 51 37; }

# The smallest visible window titled "KV-RUMO", when small enough for a message box (the main
# window bears that title too until its position is shown).
message_box() {
  local best="" best_area=0 id
  for id in $(xdotool search --onlyvisible --name "^KV-RUMO$" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
    local area=$((${WIDTH:-0} * ${HEIGHT:-0}))
    if [ -z "$best" ] || [ "$area" -lt "$best_area" ]; then best=$id best_area=$area; fi
  done
  [ -n "$best" ] && [ "$best_area" -lt 250000 ] && echo "$best"
}

# Answers boxes with the key until the pattern names a visible window that stands alone for
# `looks` looks in a row, half a second apart; `finder` names a box. Counts the boxes answered in
# `answered`; false when the program ends or no such window comes in `tries` looks.
answer_until() {  # finder key pattern looks tries
  local quiet=0 box
  answered=0
  for _ in $(seq 1 "$5"); do
    kill -0 "$pid" 2>/dev/null || return 1
    if box=$("$1") && [ -n "$box" ]; then
      answered=$((answered + 1))
      quiet=0
      xdotool windowfocus --sync "$box" 2>/dev/null || true
      xdotool key "$2"
      sleep 0.7
      continue
    fi
    if xdotool search --onlyvisible --name "$3" >/dev/null 2>&1; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge "$4" ] && return 0
    fi
    sleep 0.5
  done
  return 1
}

# Answers every box with Return until the main window stands alone for two seconds; false when
# the program ends or no main window comes.
settle() { answer_until message_box Return "$main_pattern" 4 120; }

# A box of rumo, rumod or rumoze: a window named "KV-RUMO" or "KV-RUMO/ZE" alone.
any_box() { xdotool search --onlyvisible --name '^KV-RUMO(/ZE)?$' 2>/dev/null | tail -1; }

# Answers boxes with Escape (OK of a message, No of a question) until `pattern` names a visible
# window that stands alone for a while.
escape_to() {  # pattern
  answer_until any_box Escape "$1" 3 80 && return 0
  kill -0 "$pid" 2>/dev/null || fail "$program ended: $(cat "$log")"
  fail "no window \"$1\" came: $(cat "$log")"
}

# --- rumod ---

rumod_button() {  # sheet, pixels of the button from the sheet's right -> the box that came
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1")"
  for _ in 1 2 3 4 5; do
    xdotool mousemove --window "$1" $((WIDTH - $2)) $((HEIGHT - 22)) click 1
    find_window "^KV-RUMO\$" 10 && return 0
  done
  return 1
}

# --- rumoze ---

rumoze_copy() {  # built program
  mkdir -p "$work/PROG"
  rumoze="$work/PROG/rumoze"
  cp "$1" "$rumoze" || fail "cannot copy the program"
}

# Opens "Datei" with Alt+D and takes its last item, "Beenden"; a few tries while the window
# settles, until the program has ended or, with a pattern, such a window shows.
quit_through_menu() {  # main window id [pattern of the window expected afterwards]
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key --clearmodifiers alt+d
    sleep 0.5
    xdotool key Up Return
    if [ -n "${2:-}" ]; then
      find_window "$2" 10 >/dev/null && return 0
    else
      sleep 1
      kill -0 "$pid" 2>/dev/null || return 0
    fi
    xdotool key Escape Escape
  done
  return 1
}

# Answers every box with Return until the main window stands alone; its id in `main`.
to_main_window() {  # pattern of the main window
  main=""
  for _ in $(seq 1 60); do
    box=$(xdotool search --onlyvisible --name "^KV-RUMO/ZE\$" 2>/dev/null | head -1)
    if [ -n "$box" ]; then
      xdotool windowfocus --sync "$box" 2>/dev/null || true
      xdotool key Return
    fi
    main=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$main" ] && [ -z "$(xdotool search --onlyvisible --name "^KV-RUMO/ZE\$" 2>/dev/null)" ] &&
      return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}
