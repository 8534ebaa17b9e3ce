# far2l's GUI backend (Debian's far2l-wx) in a virtual X server (Xvfb), for
# the GUI roads. Source it after session.sh and call far2l_home first; then:
#   gui_start LEFT RIGHT [ARGS]  an X server on a free display, far2l --notty
#                                in it, its window at 80x25; fails unless
#                                far2l really runs its GUI backend
#   gui_keys KEY...              xdotool key names (F7, Escape, Return, ...)
#   gui_type TEXT                typed text
#   gui_screen                   the window's text, 25 lines
#   gui_expect TEXT [SECONDS]    poll the window's text until it shows TEXT
#   gui_expect_gone TEXT         ... until it no longer does
#   gui_shot NAME                the window as GUI_SHOTS/NAME.png
#   gui_fail MESSAGE             the message, the window's text, a last
#                                screenshot (failed.png), far2l's errors; exit 1
#   gui_stop                     quit (F10), then end far2l and the X server
# The window's text is read with far2l's own screen grabber (Alt+Ins, the
# whole screen selected, Enter), which puts it on the X clipboard, where
# xclip reads it; no picture is read as text. A grab while the plug-in is
# busy (a search) would feed its Esc check: read the screen after it.

GUI_TIMEOUT=${GUI_TIMEOUT:-20}
GUI_FONT=${GUI_FONT:-Monospace 12}
GUI_XVFB= GUI_FAR2L= GUI_WINDOW= GUI_DISPLAY=

gx() { DISPLAY=":$GUI_DISPLAY" "$@"; }

# The GUI backend's library, where far2l loads it from (Debian: far2l-wx).
gui_backend_library() {
  local far2l; far2l=$(readlink -f "$(command -v far2l)")
  printf '%s' "$(dirname "$(dirname "$far2l")")/lib/far2l/far2l_gui.so"
}

# An X server on the first free display (it says which on a descriptor).
gui_xserver() {
  local said=$F2L_HOME/display waited=0
  rm -f "$said"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$said" >"$F2L_HOME/xvfb.log" 2>&1 &
  GUI_XVFB=$!
  while [ ! -s "$said" ] && [ "$waited" -lt 50 ]; do sleep 0.2; waited=$((waited + 1)); done
  GUI_DISPLAY=$(tr -d '\n' <"$said" 2>/dev/null)
  [ -n "$GUI_DISPLAY" ] || gui_fail "the X server did not start: $(cat "$F2L_HOME/xvfb.log")"
}

gui_start() {
  local left=$1 right=$2; shift 2
  gui_xserver
  # Without a font of the profile far2l asks for one first.
  printf '%s\n' "$GUI_FONT" >"$F2L_HOME/profile/.config/font"
  (cd / && DISPLAY=":$GUI_DISPLAY" TMPDIR="$F2L_HOME/tmp" exec far2l --notty -u "$F2L_HOME/profile" \
    -cd "$left" -cd "$right" "$@" </dev/null >"$F2L_HOME/far2l.out" 2>"$F2L_HOME/far2l.stderr") &
  GUI_FAR2L=$!
  # far2l's main window: the one of its process titled by far2l's console
  # title, which ends in the backend's name.
  local deadline=$((SECONDS + GUI_TIMEOUT)) title=
  while [ -z "$GUI_WINDOW" ] && [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$GUI_FAR2L" 2>/dev/null || gui_fail "far2l ended at start"
    GUI_WINDOW=$(gx xdotool search --all --onlyvisible --pid "$GUI_FAR2L" --name ' - FAR2L ' 2>/dev/null | head -1)
    [ -n "$GUI_WINDOW" ] || sleep 0.2
  done
  [ -n "$GUI_WINDOW" ] || gui_fail "far2l opened no window"
  title=$(gx xdotool getwindowname "$GUI_WINDOW")
  [[ $title == *" - FAR2L "*" GUI"* ]] || gui_fail "far2l's window does not name the GUI backend: $title"
  grep -qF "/far2l_gui.so" "/proc/$GUI_FAR2L/maps" ||
    gui_fail "far2l has not loaded its GUI backend ($(gui_backend_library))"
  # No window manager: the keyboard follows the pointer.
  gx xdotool mousemove --window "$GUI_WINDOW" 20 20
  # The panels' lower frame drawn; then the window made 80x25 characters,
  # a character's size measured on the window as it opened.
  gui_expect '╚═'
  local width height columns lines
  eval "$(gx xdotool getwindowgeometry --shell "$GUI_WINDOW" | grep -E '^(WIDTH|HEIGHT)=' | tr A-Z a-z)"
  gui_size
  gx xdotool windowsize "$GUI_WINDOW" $((width / columns * 80)) $((height / lines * 25))
  gui_size
  [ "$columns" -eq 80 ] && [ "$lines" -eq 25 ] ||
    gui_fail "far2l's window holds $columns x $lines characters, not 80 x 25"
}

# Sets columns and lines to the window's size in characters.
gui_size() {
  local shown first
  sleep 0.5
  shown=$(gui_screen)
  first=$(head -1 <<<"$shown")
  columns=${#first}
  lines=$(grep -c '' <<<"$shown")
}

gui_keys() {
  local key
  for key in "$@"; do
    gx xdotool key "$key"
    sleep 0.1
  done
}

gui_type() { gx xdotool type --delay 50 "$1"; }

# The grab replaces a mark put on the clipboard first, so a grab that did
# not happen never passes for the screen. xclip keeps serving the mark in
# the background until far2l takes the clipboard over.
gui_screen() {
  kill -0 "$GUI_FAR2L" 2>/dev/null || return 1
  printf 'no screen grabbed\n' | gx xclip -selection clipboard -i >/dev/null 2>&1
  gx xdotool key alt+Insert
  sleep 0.2
  # Top left, then the selection to the bottom right, copied.
  gx xdotool key Home Prior shift+End shift+Next Return
  sleep 0.2
  gx timeout 5 xclip -o -selection clipboard 2>/dev/null
  echo
}

# True when the window shows the text (a fixed string) within the time.
gui_wait_for() {
  local text=$1 deadline=$((SECONDS + ${2:-$GUI_TIMEOUT}))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if gui_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.3
  done
  return 1
}

gui_wait_gone() {
  local text=$1 deadline=$((SECONDS + ${2:-$GUI_TIMEOUT})) shown
  while [ "$SECONDS" -lt "$deadline" ]; do
    # An empty read is no screen at all, not one without the text.
    shown=$(gui_screen)
    if [ -n "$shown" ] && [[ $shown != "no screen grabbed" ]] && ! grep -qF -- "$text" <<<"$shown"; then
      return 0
    fi
    sleep 0.3
  done
  return 1
}

gui_expect() { gui_wait_for "$1" "${2:-$GUI_TIMEOUT}" || gui_fail "the window never showed: $1"; }
gui_expect_gone() { gui_wait_gone "$1" "${2:-$GUI_TIMEOUT}" || gui_fail "the window kept showing: $1"; }

gui_shot() {
  mkdir -p "$GUI_SHOTS"
  gx import -window "$GUI_WINDOW" "$GUI_SHOTS/$1.png" || gui_fail "no screenshot $1"
}

gui_fail() {
  echo "FAILED: $*" >&2
  if [ -n "$GUI_WINDOW" ] && kill -0 "$GUI_FAR2L" 2>/dev/null; then
    gx import -window "$GUI_WINDOW" "$GUI_SHOTS/failed.png" 2>/dev/null &&
      echo "the window as it was: $GUI_SHOTS/failed.png" >&2
    echo "---- far2l's window ----" >&2
    gui_screen >&2
    echo "------------------------" >&2
  fi
  [ -s "$F2L_HOME/far2l.stderr" ] && sed 's/^/far2l: /' "$F2L_HOME/far2l.stderr" >&2
  gui_kill
  exit 1
}

# Ends far2l, what it started, and the X server, by their process ids.
gui_kill() {
  if [ -n "$GUI_FAR2L" ]; then
    local pids; pids=$(descendants "$GUI_FAR2L")
    kill -KILL "$GUI_FAR2L" $pids 2>/dev/null || true
    wait "$GUI_FAR2L" 2>/dev/null || true
    GUI_FAR2L=
  fi
  if [ -n "$GUI_XVFB" ]; then
    kill "$GUI_XVFB" 2>/dev/null || true
    wait "$GUI_XVFB" 2>/dev/null || true
    GUI_XVFB=
  fi
}

gui_stop() {
  gui_keys F10
  local deadline=$((SECONDS + 10))
  while kill -0 "$GUI_FAR2L" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  kill -0 "$GUI_FAR2L" 2>/dev/null && gui_fail "far2l did not quit on F10"
  local status=0
  wait "$GUI_FAR2L" || status=$?
  GUI_FAR2L=
  [ "$status" -eq 0 ] || gui_fail "far2l quit with status $status"
  gui_kill
}
