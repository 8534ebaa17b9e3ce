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

# The plug-in's settings file in the profile (REGEDIT4).
far2l_settings_file() { printf '%s' "$F2L_HOME/profile/.config/plugins/murvek/settings.reg"; }

# Writes the plug-in's settings: pairs of NAME VALUE (paths with '/').
far2l_settings() {
  local file; file=$(far2l_settings_file)
  mkdir -p "$(dirname "$file")"
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Far2l\\Plugins\\MURVEK]\r\n'
    while [ $# -ge 2 ]; do
      printf '"%s"="%s"\r\n' "$1" "$(printf '%s' "$2" | tr '/' '\\' | sed 's/\\/\\\\/g; s/"/\\"/g')"
      shift 2
    done
    printf '\r\n'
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
  wait_for '1Help' || fail "far2l did not start"
}

keys() { tm send-keys -t far2l "$@"; }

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
