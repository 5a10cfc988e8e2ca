#!/usr/bin/env bash
# Latency: the same work straight to the server and over a link with 20 ms
# and with 50 ms round trips
# (relay.py between the client and the server delays every chunk by half the
# round trip each way), ours against the best reference, whole processes on
# both sides (starting, logging on and the work), runs interleaved (see
# ../harness.py). Ours must stay at or under the reference as the round
# trip grows: its work takes few round trips by design.
#   log-on and the object list of a schema of 1,000 tables: bench_objectlist
#     against psql connecting and running the same catalog statements;
#   the script output of the 1,000 tables: bench_script against pg_dump;
#   a grid opened on 1,000 rows: bench_grid against psql running the query.
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
server_host=$QX_PGHOST server_port=$QX_PGPORT
db=qx_bench_latency
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
{
  echo 'DO $$ BEGIN CREATE ROLE qx_bench_reader; EXCEPTION WHEN duplicate_object THEN NULL; END $$;'
  echo 'CREATE SCHEMA big;'
  for k in $(seq 0 9); do
    printf 'DO $$ BEGIN FOR i IN %d..%d LOOP EXECUTE format($f$CREATE TABLE big.t%%s (id int PRIMARY KEY, v varchar(40), n numeric(10,2))$f$, i); EXECUTE format($f$GRANT SELECT ON big.t%%s TO qx_bench_reader$f$, i); END LOOP; END $$;\n' \
      $((k * 100 + 1)) $((k * 100 + 100))
  done
  echo "CREATE TABLE public.f AS SELECT g AS i, 'name ' || md5(g::text) AS t, now() AS ts FROM generate_series(1, 1000) g;"
  echo 'VACUUM ANALYZE;'
} | psql -X -q -v ON_ERROR_STOP=1 -d $db
work=$(mktemp -d)
relay_pid=
cleanup() {
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null || true
  rm -rf "$work"
  PGHOST=$server_host PGPORT=$server_port psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" || true
}
trap cleanup EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run"
export QX_PGDATABASE=$db
build=$QX_BUILD_DIR/bench
"$build/objectlist/bench_objectlist" big "$work/list.sql" >/dev/null
sql="SELECT i, t, ts FROM public.f"
relay_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# 0: straight to the server (log-on to the list shown, whole processes).
for rtt in 0 20 50; do
  if [ "$rtt" != 0 ]; then
    python3 "$here/relay.py" "$relay_port" "$server_host" "$server_port" "$rtt" >"$work/relay.out" &
    relay_pid=$!
    for _ in $(seq 1 50); do grep -q ready "$work/relay.out" 2>/dev/null && break; sleep 0.1; done
    # Both sides reach the server through the relay only.
    export QX_PGHOST=127.0.0.1 QX_PGPORT=$relay_port PGHOST=127.0.0.1 PGPORT=$relay_port
  fi
  python3 "$here/../harness.py" --title "latency $rtt ms: log-on and the object list of a schema of 1,000 tables" --pairs 5 \
    --note "process: whole processes (start, log-on, the catalog statements; ours also fills and paints the list)" \
    --case "ours" "$build/objectlist/bench_objectlist big $work/list_again.sql" \
    --case "psql" "psql -X -q -At -d $db -f $work/list.sql"
  python3 "$here/../harness.py" --title "latency $rtt ms: script output of 1,000 tables with their grants" --pairs 5 \
    --note "process: whole processes; ours: start, log-on, listing and the script; pg_dump: the schema's dump" \
    --rows ours=1000 \
    --case "ours:wall_ms:-:-:objects" "$build/script/bench_script big $work/ours.sql" \
    --case "pg_dump" "pg_dump --schema-only -n big -f $work/dump.sql $db"
  python3 "$here/../harness.py" --title "latency $rtt ms: a grid opened on 1,000 rows" --pairs 5 \
    --note "process: whole processes; ours: start, log-on, the query, the rows shown in the grid" \
    --rows 1000 \
    --case "ours:wall_ms" "$build/grid/bench_grid grid '$sql'" \
    --case "psql:-:-:-:lines" "psql -X -q -At -d $db -c '$sql'"
  if [ -n "$relay_pid" ]; then
    kill "$relay_pid"
    wait "$relay_pid" 2>/dev/null || true
    relay_pid=
  fi
done
