# Sourced by a benchmark's run.sh that measures through the delaying relay
# (relay.py). Call relay_init once (after PGHOST/PGPORT point at the server
# and `work` names a scratch folder), then relay_start RTT_MS before the
# rounds of a round trip (0: straight to the server) and relay_stop after
# them (also on exit). While the relay runs, both our side (QX_PGHOST/PORT)
# and psql's (PGHOST/PORT) reach the server through it only.
relay_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
relay_pid=
relay_init() {
  server_host=$PGHOST server_port=$PGPORT
  relay_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
}
relay_start() {
  export QX_PGHOST=$server_host QX_PGPORT=$server_port PGHOST=$server_host PGPORT=$server_port
  [ "$1" = 0 ] && return 0
  python3 "$relay_here/relay.py" "$relay_port" "$server_host" "$server_port" "$1" >"$work/relay.out" &
  relay_pid=$!
  for _ in $(seq 1 50); do grep -q ready "$work/relay.out" 2>/dev/null && break; sleep 0.1; done
  export QX_PGHOST=127.0.0.1 QX_PGPORT=$relay_port PGHOST=127.0.0.1 PGPORT=$relay_port
}
relay_stop() {
  if [ -n "$relay_pid" ]; then
    kill "$relay_pid" 2>/dev/null || true
    wait "$relay_pid" 2>/dev/null || true
    relay_pid=
  fi
  export PGHOST=$server_host PGPORT=$server_port
}
# round_trips_of COMMAND...: runs the command once through a relay of its
# own (20 ms round trips, so all a client sends before its next wait reaches
# the relay before any answer) and prints the round trips of all its
# connections together (see relay.py). Call after relay_init.
round_trips_of() {
  local port file pid
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  file="$work/turns.$port"
  : >"$file"
  python3 "$relay_here/relay.py" "$port" "$server_host" "$server_port" 20 "$file" >"$work/relay-turns.out" &
  pid=$!
  for _ in $(seq 1 50); do grep -q ready "$work/relay-turns.out" 2>/dev/null && break; sleep 0.1; done
  QX_PGHOST=127.0.0.1 QX_PGPORT=$port PGHOST=127.0.0.1 PGPORT=$port "$@" >/dev/null
  # the relay writes a connection's count once both directions have closed
  sleep 0.5
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk '{ n += $1 } END { print n + 0 }' "$file"
  rm -f "$file"
}
