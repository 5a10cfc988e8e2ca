#!/usr/bin/env bash
# A throwaway PostgreSQL cluster on 127.0.0.1, of the server in PG_BIN (the
# system's PostgreSQL 15 unless PG_BIN names another, as scripts/test.sh
# does for QX_PG_VERSION). Only the server's own tools are used here
# (initdb, pg_ctl), which every server build carries.
#   scripts/pgsandbox.sh start DIR   create (when new) and start; prints the env file
#   scripts/pgsandbox.sh stop DIR    stop it
# DIR/sandbox.env (mode 0600) holds QX_PGHOST, QX_PGPORT, QX_PGUSER and
# QX_PGPASSWORD. The socket lives in DIR. As root, the cluster runs as the
# postgres user. The server loads pg_stat_statements, so a database that
# creates the extension keeps statement statistics. The statistics keep room
# for 50,000 statements: with the default 5,000 the server evicts the least
# used ones while many databases run side by side, so a statement run once a
# moment ago can vanish from the list. QX_PG_MESSAGES, when set, is the
# locale of the server's messages (scripts/run.sh gives ja_JP.UTF-8 where it
# is installed; the tests keep the default). The port is chosen outside the
# system's ephemeral ports; a start the port refuses as taken is tried on
# another, and a start that fails otherwise ends with the server's log.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cmd=${1:?start|stop}; dir=${2:?folder}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# A port for the server: never one of the system's ephemeral ports
# (ip_local_port_range), which any program's connection may hold as its
# local port at any moment (the server could not bind it then), and none
# that answers a connect. QX_PG_FIRST_PORT, when set, is the port tried
# first (the tests start on a port they hold).
free_port() {
  local lo=32768 hi=60999 range p
  if range=$(cat /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null); then
    read -r lo hi <<<"$range"
  fi
  # the ports from 10000 below the range and those above it
  local below=$(( lo > 10000 ? lo - 10000 : 0 )) above=$(( hi < 65535 ? 65535 - hi : 0 ))
  local from=10000
  if [ $(( below + above )) -eq 0 ]; then from=1024; below=$(( 65535 - 1024 )); fi
  for _ in $(seq 1 200); do
    p=$(( ((RANDOM << 15) | RANDOM) % (below + above) ))
    if [ "$p" -lt "$below" ]; then p=$(( from + p )); else p=$(( hi + 1 + p - below )); fi
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
  echo "no free port found" >&2; exit 1
}

# Whether the server's log past byte OFFSET holds its refusal of PORT as
# taken: the hint of a bind that found the address in use, "Is another
# postmaster already running on port N?", in any language of the messages
# (the translations keep the program's name and the number). The port is
# named elsewhere too, and no refusal then: where the server listens, once
# it has bound it, and in its socket file's path (.s.PGSQL.N).
port_taken() {
  local port=$1 offset=$2
  tail -c +$(( offset + 1 )) "$dir/server.log" 2>/dev/null | awk -v port="$port" '
    index($0, ".s.PGSQL." port) == 0 && $0 ~ ("(^|[^0-9])" port "([^0-9]|$)") && /postmaster/ { found = 1 }
    END { exit !found }'
}

case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  chmod 700 "$dir"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    pw=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
    umask 077
    printf '%s\n' "$pw" > "$dir/pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pwfile"
    as_owner "$PG_BIN/initdb" -D "$dir/data" -U postgres --pwfile="$dir/pwfile" \
      --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    rm -f "$dir/pwfile"
    printf 'QX_PGPASSWORD=%q\n' "$pw" > "$dir/secret"
  fi
  source "$dir/secret"
  if ! as_owner "$PG_BIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    messages=()
    [ -n "${QX_PG_MESSAGES:-}" ] && messages=(-c "lc_messages=$QX_PG_MESSAGES")
    # A port can still be taken between the look and the start (a socket
    # bound to it that takes no connections is not seen): a start the port
    # refused is tried again on another.
    started=
    for attempt in 1 2 3 4 5; do
      if [ "$attempt" -eq 1 ] && [ -n "${QX_PG_FIRST_PORT:-}" ]; then port=$QX_PG_FIRST_PORT; else port=$(free_port); fi
      logged=$(stat -c %s "$dir/server.log" 2>/dev/null || echo 0)
      if as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -w -t 60 -l "$dir/server.log" \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200 -c shared_preload_libraries=pg_stat_statements -c pg_stat_statements.max=50000 ${messages[*]}" start >/dev/null; then
        started=1; break
      fi
      # Only a start refused for a taken port is tried again; any other
      # failure (a bad setting, a socket folder the server cannot use) ends
      # here with the server's log.
      port_taken "$port" "$logged" || break
      echo "port $port is taken; trying another" >&2
    done
    [ -n "$started" ] || { cat "$dir/server.log" >&2; exit 1; }
    umask 077
    cat > "$dir/sandbox.env" <<ENV
QX_PGHOST=127.0.0.1
QX_PGPORT=$port
QX_PGUSER=postgres
QX_PGPASSWORD=$QX_PGPASSWORD
ENV
  fi
  echo "$dir/sandbox.env"
  ;;
stop)
  if [ -f "$dir/data/PG_VERSION" ]; then
    as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
