#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it.
#   scripts/run.sh                 logs on to a local sandbox database
#   scripts/run.sh /U=... /H=...   passes the switches to the program instead
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$QX_ROOT/scripts/deps.sh"
"$QX_ROOT/scripts/build.sh" release
exe="$QX_ROOT/build-release/src/quillon"

# Without a display: a virtual X server on a free display number, with a VNC
# server in front of it that only this machine can reach. The X server takes
# only programs that hold this run's cookie; both servers stop when the
# program ends.
headless_dir=""
x_pid=""
vnc_pid=""
stop_headless() {
  for pid in $vnc_pid $x_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $vnc_pid $x_pid; do
    wait "$pid" 2>/dev/null || true
  done
  [ -n "$headless_dir" ] && rm -rf "$headless_dir"
  return 0
}

start_headless() {
  headless_dir=$(mktemp -d "${TMPDIR:-/tmp}/quillon-display.XXXXXX")
  trap stop_headless EXIT
  trap 'exit 130' INT TERM
  export XAUTHORITY="$headless_dir/Xauthority"
  # A cookie for any display number (family "wild"): the number is known
  # only once the server has picked it.
  echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $(mcookie)" |
    xauth -q -f "$XAUTHORITY" nmerge - 2>/dev/null
  : >"$headless_dir/display"
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 "${QX_SCREEN:-1600x1000x24}" \
    3>"$headless_dir/display" 2>"$headless_dir/xvfb.log" &
  x_pid=$!
  local n=""
  for _ in $(seq 100); do
    n=$(head -n1 "$headless_dir/display")
    [ -n "$n" ] && break
    if ! kill -0 "$x_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ -z "$n" ]; then
    echo "The virtual X server did not start:" >&2
    cat "$headless_dir/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$n"
  export QT_QPA_PLATFORM=xcb

  # The VNC server listens on the loopback interface only, on the first free
  # port from 5900 on, and names it on its standard output.
  x11vnc -display "$DISPLAY" -auth "$XAUTHORITY" -localhost -listen localhost -noipv6 \
    -autoport 5900 -forever -shared -nopw -quiet >"$headless_dir/vnc.out" 2>"$headless_dir/vnc.log" &
  vnc_pid=$!
  local port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^PORT=\([0-9]*\)$/\1/p' "$headless_dir/vnc.out" | head -n1)
    [ -n "$port" ] && break
    if ! kill -0 "$vnc_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "The VNC server did not start:" >&2
    cat "$headless_dir/vnc.log" >&2
    exit 1
  fi
  echo "No display: the program runs on the virtual display $DISPLAY."
  echo "Connect a VNC viewer to 127.0.0.1::$port (display $((port - 5900)) of this machine);"
  echo "from another machine, tunnel it first: ssh -L $port:127.0.0.1:$port $(id -un)@$(hostname)"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  start_headless
fi

if [ $# -gt 0 ]; then
  "$exe" "$@"
  exit $?
fi

# As root the cluster runs as the postgres user, which cannot reach into
# root's home: keep it in the postgres user's own home instead.
if [ "$(id -u)" -eq 0 ]; then
  sandbox="${QX_SANDBOX_DIR:-/var/lib/postgresql/quillon-sandbox}"
else
  sandbox="${QX_SANDBOX_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quillon-sandbox}"
fi
envfile=$("$QX_ROOT/scripts/pgsandbox.sh" start "$sandbox")
set -a; source "$envfile"; set +a
if [ -x "$QX_ROOT/scripts/demo.sh" ]; then
  "$QX_ROOT/scripts/demo.sh" "$envfile"
fi
echo "Sandbox server on $QX_PGHOST:$QX_PGPORT (stop it with scripts/pgsandbox.sh stop $sandbox)"
"$exe" "/H=$QX_PGHOST" "/P=$QX_PGPORT" "/U=$QX_PGUSER" "/PS=$QX_PGPASSWORD" "/D=${QX_DEMO_DB:-quillon_demo}" "/S=public"
