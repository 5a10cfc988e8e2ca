#!/usr/bin/env bash
# Opening a table's definition window (start, log-on, the window read and
# painted) against psql showing the same table with \d+ and its privileges
# with \dp, whole processes, straight to the server and through a relay
# that puts 10 and 25 ms between client and server each way (see
# ../latency/relay.py); runs interleaved (see ../harness.py). The table has
# a key, a unique and a check constraint, a foreign key, two more indexes
# (one on an expression, one with INCLUDE), comments, a default and grants;
# the database also holds 10,000 other tables, so a read that scans the
# columns of every table shows.
# Before the rounds, the statements each side sends for the work are counted
# once with pg_stat_statements (log-on aside), and the round trips of each
# whole process through a relay that counts them (statements sent together
# share one).
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/tableopen/bench_tableopen"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_tableopen
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
{
  echo 'DO $$ BEGIN CREATE ROLE qx_bench_reader; EXCEPTION WHEN duplicate_object THEN NULL; END $$;'
  echo 'CREATE EXTENSION pg_stat_statements;'
  echo 'CREATE SCHEMA other; CREATE SCHEMA app;'
  for k in $(seq 0 9); do
    printf 'DO $$ BEGIN FOR i IN %d..%d LOOP EXECUTE format($f$CREATE TABLE other.t%%s (id int, v varchar(40), n numeric(10,2))$f$, i); END LOOP; END $$;\n' \
      $((k * 1000 + 1)) $((k * 1000 + 1000))
  done
  cat <<'SQL'
CREATE TABLE app.parent (id int PRIMARY KEY);
CREATE TABLE app.orders (
  id int PRIMARY KEY,
  code varchar(20) NOT NULL UNIQUE,
  parent_id int REFERENCES app.parent (id),
  amount numeric(12,2) DEFAULT 0 CHECK (amount >= 0),
  note text,
  made timestamptz NOT NULL DEFAULT now());
CREATE INDEX orders_lower ON app.orders (lower(note));
CREATE INDEX orders_made ON app.orders (made DESC) INCLUDE (amount);
COMMENT ON TABLE app.orders IS 'orders';
COMMENT ON COLUMN app.orders.code IS 'the code';
GRANT SELECT ON app.orders TO qx_bench_reader;
GRANT UPDATE (note) ON app.orders TO qx_bench_reader;
VACUUM ANALYZE;
SQL
} | psql -X -q -v ON_ERROR_STOP=1 -d $db
work=$(mktemp -d)
source "$here/../latency/relay.sh"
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
ours=("$bin" app orders)
ref=(psql -X -q -d $db -c '\d+ app.orders' -c '\dp app.orders')

# The statements of one run of each, counted by the server. Our log-on's own
# statements are counted apart with a run that logs on and opens nothing.
source "$here/../statements.sh"
ours_n=$(statements_of $db "${ours[@]}")
logon_n=$(statements_of $db "$bin" app -)
psql_n=$(statements_of $db "${ref[@]}")
echo "statements of the work: ours $((ours_n - logon_n)) (log-on $logon_n more), psql $psql_n"
# The round trips as a relay counts them (connecting and logging on
# included on both sides; ours also apart for the log-on alone).
ours_rt=$(round_trips_of "${ours[@]}")
logon_rt=$(round_trips_of "$bin" app -)
psql_rt=$(round_trips_of "${ref[@]}")
echo "round trips, whole process: ours $ours_rt (the log-on alone $logon_rt, the work $((ours_rt - logon_rt))), psql $psql_rt"
psql_lines=$("${ref[@]}" | wc -l)

# Straight to the server, a third case shows what any GUI program pays
# before its first statement: the start-up benchmark's Qt skeleton (a main
# window of the same shape, no database) started, painted and ended.
skeleton="$QX_BUILD_DIR/bench/startup/bench_startup_skeleton"
for rtt in 0 20 50; do
  relay_start "$rtt"
  extra=()
  if [ "$rtt" = 0 ]; then
    extra=(--note "qt-skeleton: a Qt main window with menus, tool bars and a status bar, started, painted and ended"
           --case "qt-skeleton:-:-:-:painted" "env QX_QUIT_AFTER_PAINT=frmSkeleton $skeleton latin"
           --rows qt-skeleton=1)
  fi
  python3 "$here/../harness.py" --title "table open, $((rtt / 2)) ms each way: the definition window against psql \\d+ and \\dp" \
    --pairs 5 \
    --note "process: whole processes (start, log-on, the table read; ours also builds and paints the window)" \
    --note "ours span: from the open until the window is painted (log-on before it not counted)" \
    --keys setup_ms \
    --case "ours:wall_ms:-:-:columns" "${ours[*]}" \
    --case "psql:-:-:-:lines" "psql -X -q -d $db -c '\\d+ app.orders' -c '\\dp app.orders'" \
    --rows ours=6 --rows "psql=$psql_lines" "${extra[@]}"
  relay_stop
done
