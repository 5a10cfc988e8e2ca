#!/usr/bin/env bash
# Installs what is missing, builds the program (the program alone, not the
# benchmarks) and runs it.
#   scripts/run.sh                 logs on to a local sandbox database
#   scripts/run.sh /U=... /H=...   passes the switches to the program instead
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$QX_ROOT/scripts/deps.sh"
"$QX_ROOT/scripts/build.sh" program
exe="$QX_ROOT/build-release/src/quillon"

# Files of this run that nobody else may read (the database password file,
# the VNC password, the X cookie): a private folder, removed at the end.
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/quillon-run.XXXXXX")
chmod 700 "$run_dir"
# Qt wants a private runtime folder; without a login session there is none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$run_dir/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

# The program speaks Japanese; with the Japanese locale installed
# (scripts/deps.sh generates it) the sandbox server's messages, libpq's and
# the system's formats are Japanese too.
ja_locale=""
if locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  ja_locale=ja_JP.UTF-8
fi

# Without a display: a virtual X server on a free display number, a small
# window manager on it (title bars, moving and resizing, click to focus) and
# a VNC server in front of it that only this machine can reach, with a
# password of its own. The X server takes only programs that hold this run's
# cookie; all three stop when the program ends.
x_pid=""
wm_pid=""
vnc_pid=""
cleanup() {
  for pid in $vnc_pid $wm_pid $x_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $vnc_pid $wm_pid $x_pid; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$run_dir"
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to ten seconds for the check `probe` (a function) to succeed
# while process `pid` lives: true once it does, with what it printed in
# $waited; false when the process ended or the time ran out.
wait_until() {
  local pid=$1 probe=$2
  waited=""
  for _ in $(seq 100); do
    if waited=$("$probe"); then return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
not_started() {
  echo "$1 did not start:" >&2
  cat "$2" >&2
  exit 1
}
# The display number the X server chose, once it has.
x_display() {
  local n
  n=$(head -n1 "$run_dir/display")
  [ -n "$n" ] && printf '%s' "$n"
}
# The window manager manages the screen.
wm_ready() {
  obxprop --root 2>/dev/null | grep -q '^_NET_SUPPORTING_WM_CHECK'
}
# The port the VNC server listens on, once it has named it.
vnc_port() {
  local p
  p=$(sed -n 's/^PORT=\([0-9]*\)$/\1/p' "$run_dir/vnc.out" | head -n1)
  [ -n "$p" ] && printf '%s' "$p"
}

start_headless() {
  export XAUTHORITY="$run_dir/Xauthority"
  # A cookie for any display number (family "wild"): the number is known
  # only once the server has picked it.
  echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $(mcookie)" |
    xauth -q -f "$XAUTHORITY" nmerge - 2>/dev/null
  : >"$run_dir/display"
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 "${QX_SCREEN:-1600x1000x24}" \
    3>"$run_dir/display" 2>"$run_dir/xvfb.log" &
  x_pid=$!
  wait_until "$x_pid" x_display || not_started "The virtual X server" "$run_dir/xvfb.log"
  export DISPLAY=":$waited"
  export QT_QPA_PLATFORM=xcb

  # The window manager, with its default settings (focus follows clicks);
  # the program starts once it manages the screen, so the main window is
  # placed and sized by it from the start.
  openbox --sm-disable >"$run_dir/wm.log" 2>&1 &
  wm_pid=$!
  wait_until "$wm_pid" wm_ready || not_started "The window manager" "$run_dir/wm.log"

  # The VNC server listens on the loopback interface only, on the first free
  # port from 5900 on, and names it on its standard output. Other users of
  # this machine can reach the loopback too: a viewer must give a random
  # password (VNC passwords have eight characters), read from a file that
  # only this user can read rather than from the command line.
  local pw
  pw=$(LC_ALL=C tr -dc 'A-Za-z0-9' < <(head -c 512 /dev/urandom) | head -c 8)
  (umask 077 && printf '%s\n' "$pw" >"$run_dir/vnc-password")
  x11vnc -display "$DISPLAY" -auth "$XAUTHORITY" -localhost -listen localhost -noipv6 \
    -autoport 5900 -forever -shared -passwdfile "$run_dir/vnc-password" -quiet \
    >"$run_dir/vnc.out" 2>"$run_dir/vnc.log" &
  vnc_pid=$!
  wait_until "$vnc_pid" vnc_port || not_started "The VNC server" "$run_dir/vnc.log"
  local port=$waited
  echo "No display: the program runs on the virtual display $DISPLAY."
  echo "Connect a VNC viewer to 127.0.0.1::$port (display $((port - 5900)) of this machine)"
  echo "with the password $pw (also in $run_dir/vnc-password, readable only by you);"
  echo "from another machine, tunnel it first: ssh -L $port:127.0.0.1:$port $(id -un)@$(hostname)"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  start_headless
fi

run_program() {
  if [ -n "$ja_locale" ]; then
    env LC_ALL="$ja_locale" "$@"
  else
    "$@"
  fi
}

if [ $# -gt 0 ]; then
  run_program "$exe" "$@"
  exit $?
fi

# As root the cluster runs as the postgres user, which cannot reach into
# root's home: keep it in the postgres user's own home instead.
if [ "$(id -u)" -eq 0 ]; then
  sandbox="${QX_SANDBOX_DIR:-/var/lib/postgresql/quillon-sandbox}"
else
  sandbox="${QX_SANDBOX_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quillon-sandbox}"
fi
envfile=$(QX_PG_MESSAGES="$ja_locale" "$QX_ROOT/scripts/pgsandbox.sh" start "$sandbox")
set -a; source "$envfile"; set +a
if [ -x "$QX_ROOT/scripts/demo.sh" ]; then
  "$QX_ROOT/scripts/demo.sh" "$envfile"
fi
echo "Sandbox server on $QX_PGHOST:$QX_PGPORT, data in $sandbox."
echo "It keeps running after the program ends (the next run uses it again);"
echo "stop it with: scripts/pgsandbox.sh stop $sandbox"
# The password reaches libpq through a password file of this run (mode
# 0600), never the program's command line, which every local user can read.
pgpass_field() { local v=${1//\\/\\\\}; printf '%s' "${v//:/\\:}"; }
(umask 077 && printf '%s:%s:*:%s:%s\n' "$(pgpass_field "$QX_PGHOST")" "$(pgpass_field "$QX_PGPORT")" \
  "$(pgpass_field "$QX_PGUSER")" "$(pgpass_field "$QX_PGPASSWORD")" >"$run_dir/pgpass")
run_program env -u QX_PGPASSWORD PGPASSFILE="$run_dir/pgpass" \
  "$exe" "/H=$QX_PGHOST" "/P=$QX_PGPORT" "/U=$QX_PGUSER" "/D=${QX_DEMO_DB:-quillon_demo}" "/S=public"
