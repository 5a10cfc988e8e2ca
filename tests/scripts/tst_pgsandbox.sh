#!/usr/bin/env bash
# The throwaway server starts when the first port it tries is taken by a
# socket bound to 127.0.0.1 that does not listen (as a client connection's
# local port is: a connect to it gets no answer, the server cannot bind
# it) or by another program's listener, and the ports it picks lie outside
# the system's ephemeral ports. A start that fails for any other reason
# ends at once, with the server's log, and is not tried on other ports.
#   tests/scripts/tst_pgsandbox.sh SOURCE_DIR
set -euo pipefail
root=${1:?source folder}
dir=$(mktemp -d /tmp/qx-sandboxtest-XXXXXX)
chmod 755 "$dir"   # the server may run as another user
holder=
listener=
long="$dir/a-folder-whose-name-is-long-enough-that-the-server-socket-path-in-it-cannot-be-made-there"
cleanup() {
  "$root/scripts/pgsandbox.sh" stop "$dir/pg" || true
  "$root/scripts/pgsandbox.sh" stop "$long" || true
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  [ -n "$listener" ] && kill "$listener" 2>/dev/null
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
"${PG_CLIENT_BIN:-/usr/lib/postgresql/15/bin}/pg_isready" -q -h 127.0.0.1 -p "$port" || fail "no server on port $port"
outside "$port" || fail "port $port lies in the ephemeral range $lo-$hi"

# every start picks a port outside the ephemeral range
for _ in 1 2 3 4 5 6; do
  "$root/scripts/pgsandbox.sh" stop "$dir/pg"
  env=$("$root/scripts/pgsandbox.sh" start "$dir/pg") || fail "a restart failed"
  port=$(sed -n 's/^QX_PGPORT=//p' "$env")
  outside "$port" || fail "port $port lies in the ephemeral range $lo-$hi"
done

# a port another program listens on: tried, refused, and another one taken
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
s.bind(("127.0.0.1", 0))
s.listen(5)
print(s.getsockname()[1], flush=True)
time.sleep(600)
' >"$dir/listened" &
listener=$!
for _ in $(seq 1 100); do [ -s "$dir/listened" ] && break; sleep 0.1; done
listened=$(cat "$dir/listened")
[ -n "$listened" ] || fail "no port listened on"
"$root/scripts/pgsandbox.sh" stop "$dir/pg"
env=$(QX_PG_FIRST_PORT=$listened "$root/scripts/pgsandbox.sh" start "$dir/pg" 2>"$dir/err") \
  || { cat "$dir/err" >&2; fail "the start on a port listened on failed"; }
port=$(sed -n 's/^QX_PGPORT=//p' "$env")
[ "$port" != "$listened" ] || fail "the env file names the port listened on, $listened"
grep -q "port $listened is taken" "$dir/err" || fail "the port listened on was not tried: $(cat "$dir/err")"
"${PG_CLIENT_BIN:-/usr/lib/postgresql/15/bin}/pg_isready" -q -h 127.0.0.1 -p "$port" || fail "no server on port $port"

# A start that fails otherwise ends at once with the server's log: a bad
# setting, and a socket path too long for the system (the server has bound
# its port by then and names it in the log).
ends_at_once() {   # name folder said [VAR=value]
  local name=$1 folder=$2 said=$3; shift 3
  local started=$SECONDS
  if env "$@" "$root/scripts/pgsandbox.sh" start "$folder" >/dev/null 2>"$dir/err"; then
    fail "$name: the start succeeded"
  fi
  grep -q -e "$said" "$dir/err" || fail "$name: the server's log is not shown: $(cat "$dir/err")"
  ! grep -q "trying another" "$dir/err" || fail "$name: tried again on other ports: $(grep "trying another" "$dir/err")"
  [ "$(grep -c -e "$said" "$folder/server.log")" -eq 1 ] || fail "$name: more than one start in the log"
  [ $(( SECONDS - started )) -lt 60 ] || fail "$name: took $(( SECONDS - started )) s"
}
"$root/scripts/pgsandbox.sh" stop "$dir/pg"
rm -f "$dir/pg/server.log"
ends_at_once "bad setting" "$dir/pg" 'lc_messages' QX_PG_MESSAGES=no_such_locale
ends_at_once "socket path too long" "$long" 'too long'
echo "PASS"
