# far2l driven in tmux, for the end-to-end tests, the demo tour and the
# package test. Source it; then:
#   far2l_home DIR PLUGIN_FOLDER     a fresh profile in DIR/profile for far2l
#   far2l_start LEFT RIGHT [ARGS]    far2l at 80x25 in a detached tmux session
#   keys KEY...                      tmux send-keys
#   wait_for TEXT [SECONDS]          poll the screen until it shows TEXT
#   wait_gone TEXT [SECONDS]         poll until it no longer does
#   screen                           the screen as it is
#   fail MESSAGE                     print the message and the screen, exit 1
#   far2l_stop                       quit (F10), then end whatever is left
# Each session has its own tmux server, temporary folder (far2l keeps its
# sockets there) and profile, so runs never meet other far2l instances.

F2L_WIDTH=${F2L_WIDTH:-80}
F2L_HEIGHT=${F2L_HEIGHT:-25}
F2L_TIMEOUT=${F2L_TIMEOUT:-20}

# The profile far2l runs with: config written so no first-start prompt
# shows, F10 quits at once, and the plug-in folder is ours.
far2l_home() {
  F2L_HOME=$1
  local plugins=$2
  rm -rf "$F2L_HOME/profile" "$F2L_HOME/tmp"
  mkdir -p "$F2L_HOME/profile/.config/settings" "$F2L_HOME/tmp"
  printf '[System]\nPersonalPluginsPath=%s\n[Confirmations]\nExit=0\nExitOrBknd=0\n' "$plugins" \
    >"$F2L_HOME/profile/.config/settings/config.ini"
  F2L_SOCKET=$F2L_HOME/tmux.sock
}

# The plug-in's settings file in the profile (far2l's INI form, UTF-8).
far2l_settings_file() { printf '%s' "$F2L_HOME/profile/.config/plugins/murvek/config.ini"; }

# Writes the plug-in's settings: pairs of NAME VALUE, as a user writes them
# (folders with '/').
far2l_settings() {
  local file; file=$(far2l_settings_file)
  mkdir -p "$(dirname "$file")"
  {
    printf '[MURVEK]\n'
    while [ $# -ge 2 ]; do
      printf '%s=%s\n' "$1" "$2"
      shift 2
    done
  } >"$file"
}

tm() { tmux -S "$F2L_SOCKET" "$@"; }

far2l_start() {
  local left=$1 right=$2; shift 2
  tm kill-server 2>/dev/null || true
  # Under AddressSanitizer the plug-in needs its run-time loaded first.
  local preload=${F2L_PRELOAD:-}
  tm new-session -d -s far2l -x "$F2L_WIDTH" -y "$F2L_HEIGHT" \
    "env TMPDIR='$F2L_HOME/tmp' LD_PRELOAD='$preload' ASAN_OPTIONS='detect_leaks=0:log_path=$F2L_HOME/asan' \
     ${F2L_ENV:-} far2l --tty --nodetect -u '$F2L_HOME/profile' -cd '$left' -cd '$right' $* \
     2>'$F2L_HOME/far2l.stderr'; echo \$? >'$F2L_HOME/far2l.exit'; sleep 600"
  # The panels' lower frame: drawn in every interface language.
  wait_for '╚═' || fail "far2l did not start"
}

# One key (or text) at a time: far2l's terminal input reads escape
# sequences that arrive back to back as one.
keys() {
  local key
  for key in "$@"; do
    tm send-keys -t far2l "$key"
    sleep 0.1
  done
}

screen() { tm capture-pane -p -t far2l 2>/dev/null; }

# True when the screen shows the text (a fixed string), polled every 0.2 s.
wait_for() {
  local text=$1 limit=${2:-$F2L_TIMEOUT} waited=0
  while [ "$waited" -lt $((limit * 5)) ]; do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.2; waited=$((waited + 1))
  done
  return 1
}

wait_gone() {
  local text=$1 limit=${2:-$F2L_TIMEOUT} waited=0
  while [ "$waited" -lt $((limit * 5)) ]; do
    if ! screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.2; waited=$((waited + 1))
  done
  return 1
}

# Waits for a text or fails with the screen.
expect() { wait_for "$1" "${2:-$F2L_TIMEOUT}" || fail "the screen never showed: $1"; }
expect_gone() { wait_gone "$1" "${2:-$F2L_TIMEOUT}" || fail "the screen kept showing: $1"; }

fail() {
  echo "FAILED: $*" >&2
  echo "---- far2l's screen ----" >&2
  screen >&2 || echo "(no screen: far2l's session is gone)" >&2
  echo "------------------------" >&2
  [ -s "$F2L_HOME/far2l.stderr" ] && sed 's/^/far2l: /' "$F2L_HOME/far2l.stderr" >&2
  cat "$F2L_HOME"/asan* 2>/dev/null >&2 || true
  far2l_kill
  exit 1
}

# Ends the session: far2l, its shell, the tmux server.
far2l_kill() {
  local pane
  pane=$(tm list-panes -t far2l -F '#{pane_pid}' 2>/dev/null || true)
  # far2l outlives a lost terminal (it waits to be revived): end it and
  # everything it started, by process id.
  if [ -n "$pane" ]; then
    local pids; pids=$(descendants "$pane")
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  fi
  tm kill-server 2>/dev/null || true
}

descendants() {
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}

# Quits with F10 (the plug-in may ask first: answer with the given keys).
far2l_stop() {
  keys F10
  local waited=0
  while [ ! -e "$F2L_HOME/far2l.exit" ] && [ "$waited" -lt 50 ]; do sleep 0.2; waited=$((waited + 1)); done
  [ -e "$F2L_HOME/far2l.exit" ] || fail "far2l did not quit on F10"
  far2l_kill
  if compgen -G "$F2L_HOME/asan*" >/dev/null; then cat "$F2L_HOME"/asan* >&2; echo "FAILED: sanitizer report" >&2; exit 1; fi
}

# Columns FROM-TO (counted from 1, in characters) of every screen line.
columns() {
  local from=$((${1%-*} - 1)) count=$((${1#*-} - ${1%-*} + 1)) line
  screen | while IFS= read -r line; do printf '%s\n' "${line:from:count}"; done
}
left_panel() { columns 1-40; }
right_panel() { columns 41-80; }

# True when a panel (left or right) shows the text, polled like wait_for.
panel_shows() {
  local side=$1 text=$2 limit=${3:-$F2L_TIMEOUT} waited=0
  while [ "$waited" -lt $((limit * 5)) ]; do
    if "${side}_panel" | grep -qF -- "$text"; then return 0; fi
    sleep 0.2; waited=$((waited + 1))
  done
  return 1
}
expect_panel() { panel_shows "$1" "$2" || fail "the $1 panel never showed: $2"; }

# The item under the left panel's cursor: the name drawn on far2l's cursor
# colour (teal, in a fresh profile's palette) at the panel's left edge,
# without the folder mark, the padding and the columns after the name.
current_item() {
  tm capture-pane -e -p -t far2l 2>/dev/null |
    sed -n 's/^║\(\x1b\[[0-9;]*m\)*\x1b\[48;2;0;128;128m\([^\x1b]*\).*/\2/p' | head -1 |
    sed 's/│.*//; s/^.//; s/ *$//'
}

# Puts the left panel's cursor on an item by walking down from the top.
cursor_on() {
  local name=$1 tries=0
  keys Home
  sleep 0.2
  while [ "$(current_item)" != "$name" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 40 ] || fail "no item $name in the left panel"
    keys Down
    sleep 0.15
  done
}

# Enters a folder of the left panel and waits for a text it shows.
enter() {
  cursor_on "$1"
  keys Enter
  expect "${2:-$1}"
}
