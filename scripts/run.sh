#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it.
#   scripts/run.sh                 logs on to a local sandbox database
#   scripts/run.sh /U=... /H=...   passes the switches to the program instead
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$QX_ROOT/scripts/deps.sh"
"$QX_ROOT/scripts/build.sh" release
exe="$QX_ROOT/build-release/src/quillon"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting Xvfb on :99 (set DISPLAY to use your own)."
  Xvfb :99 -screen 0 1600x1000x24 >/dev/null 2>&1 &
  export DISPLAY=:99
  sleep 1
fi

if [ $# -gt 0 ]; then
  exec "$exe" "$@"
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
exec "$exe" "/H=$QX_PGHOST" "/P=$QX_PGPORT" "/U=$QX_PGUSER" "/PS=$QX_PGPASSWORD" "/D=${QX_DEMO_DB:-quillon_demo}" "/S=public"
