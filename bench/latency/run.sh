#!/usr/bin/env bash
# Latency: the same work straight to the server and over a link with 20 ms
# and with 50 ms round trips
# (relay.py between the client and the server delays every chunk by half the
# round trip each way), ours against the best reference, whole processes on
# both sides (starting, logging on and the work), runs interleaved (see
# ../harness.py). Ours must stay at or under the reference as the round
# trip grows: its work takes few round trips by design.
#   the script output of the 1,000 tables: bench_script against pg_dump;
#   a grid opened on 1,000 rows: bench_grid against psql running the query.
# The log-on over the same links, with its statements, round trips and the
# listing's server time, is measured by ../objectlist/run.sh.
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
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
source "$here/relay.sh"
relay_init
cleanup() {
  relay_stop
  rm -rf "$work"
  psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" || true
}
trap cleanup EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run"
export QX_PGDATABASE=$db
build=$QX_BUILD_DIR/bench
sql="SELECT i, t, ts FROM public.f"
# 0: straight to the server.
for rtt in 0 20 50; do
  relay_start "$rtt"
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
  relay_stop
done
