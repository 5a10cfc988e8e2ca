#!/usr/bin/env bash
# The throwaway server starts when the first port it tries is taken by a
# socket bound to 127.0.0.1 that does not listen (as a client connection's
# local port is: a connect to it gets no answer, the server cannot bind
# it), and the ports it picks lie outside the system's ephemeral ports.
#   tests/scripts/tst_pgsandbox.sh SOURCE_DIR
set -euo pipefail
root=${1:?source folder}
dir=$(mktemp -d /tmp/qx-sandboxtest-XXXXXX)
chmod 755 "$dir"   # the server may run as another user
holder=
cleanup() {
  "$root/scripts/pgsandbox.sh" stop "$dir/pg" || true
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A port held the way a client holds its local port: bound, not listening.
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
time.sleep(600)
' >"$dir/held" &
holder=$!
for _ in $(seq 1 100); do [ -s "$dir/held" ] && break; sleep 0.1; done
held=$(cat "$dir/held")
[ -n "$held" ] || fail "no port held"

read -r lo hi < /proc/sys/net/ipv4/ip_local_port_range
outside() { [ "$1" -lt "$lo" ] || [ "$1" -gt "$hi" ]; }

env=$(QX_PG_FIRST_PORT=$held "$root/scripts/pgsandbox.sh" start "$dir/pg") || fail "the start on a held port failed"
port=$(sed -n 's/^QX_PGPORT=//p' "$env")
[ "$port" != "$held" ] || fail "the env file names the held port $held"
# the first start really met the held port
grep -qiw -e 'could not bind' -e "$held" "$dir/pg/server.log" || fail "the first start did not try the held port"
"${PG_BIN:-/usr/lib/postgresql/15/bin}/pg_isready" -q -h 127.0.0.1 -p "$port" || fail "no server on port $port"
outside "$port" || fail "port $port lies in the ephemeral range $lo-$hi"

# every start picks a port outside the ephemeral range
for _ in 1 2 3 4 5 6; do
  "$root/scripts/pgsandbox.sh" stop "$dir/pg"
  env=$("$root/scripts/pgsandbox.sh" start "$dir/pg") || fail "a restart failed"
  port=$(sed -n 's/^QX_PGPORT=//p' "$env")
  outside "$port" || fail "port $port lies in the ephemeral range $lo-$hi"
done
echo "PASS"
