#!/usr/bin/env bash
# The object list of a schema of 1,000 tables (with their keys, indexes and
# checks, and views, materialized views, sequences, functions, composite
# types, enums, domains, triggers and rules) in a database that holds two
# more schemas of the same size, against psql listing the same kinds with its
# own commands (\dt \di \dv \dm \ds \df \dT, one process, the same log-on;
# psql has no command listing a schema's triggers, rules or constraints).
# Runs interleaved (see ../harness.py):
#   log-on + listing at 0, 20 and 50 ms round trips (relay.py between the
#     client and the server delays every chunk by half the round trip each
#     way): bench_logon (the session window connects, reads the schema tree
#     and lists the log-on schema) against psql, whole processes;
#   the listing alone, straight to the server: bench_objectlist (selecting
#     the schema's node until the last row is painted, and what the rows
#     cost in memory) against the same psql process.
# Checked before the rounds: the objects of the kinds psql lists are the
# same on both sides (names by kind), and every run shows as many rows as
# the statement and the commands return. Printed too: the server's time
# (planning and execution, median of 5 fresh sessions) for our listing
# statement against psql's commands.
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build=$QX_BUILD_DIR/bench
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_objectlist
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
# One transaction per hundred tables keeps within the server's lock table.
{
  echo 'CREATE EXTENSION pg_stat_statements;'
  echo 'CREATE FUNCTION public.trgf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;'
  for s in big other1 other2; do
    echo "CREATE SCHEMA $s;"
    for k in $(seq 0 9); do
      printf 'DO $$ BEGIN FOR i IN %d..%d LOOP
  EXECUTE format($f$CREATE TABLE %s.t%%s (id int PRIMARY KEY, v varchar(40) UNIQUE, n numeric(10,2) CHECK (n > 0), r int REFERENCES %s.t1 (id))$f$, i);
  EXECUTE format($f$CREATE INDEX ON %s.t%%s (n)$f$, i);
  IF i %% 10 = 0 THEN
    EXECUTE format($f$CREATE VIEW %s.v%%s AS SELECT id, v FROM %s.t%%s$f$, i, i);
    EXECUTE format($f$CREATE MATERIALIZED VIEW %s.m%%s AS SELECT id FROM %s.t%%s$f$, i, i);
    EXECUTE format($f$CREATE SEQUENCE %s.s%%s$f$, i);
    EXECUTE format($f$CREATE FUNCTION %s.f%%s(a int, b text, OUT c int) LANGUAGE sql AS $g$SELECT 1$g$ $f$, i);
    EXECUTE format($f$CREATE TYPE %s.ty%%s AS (a int, b text)$f$, i);
    EXECUTE format($f$CREATE TYPE %s.en%%s AS ENUM ($g$a$g$, $g$b$g$)$f$, i);
    EXECUTE format($f$CREATE DOMAIN %s.dm%%s AS int CHECK (VALUE > 0)$f$, i);
    EXECUTE format($f$CREATE TRIGGER tr BEFORE INSERT ON %s.t%%s FOR EACH ROW EXECUTE FUNCTION public.trgf()$f$, i);
    EXECUTE format($f$CREATE RULE r AS ON UPDATE TO %s.t%%s DO ALSO NOTHING$f$, i);
    EXECUTE format($f$COMMENT ON TABLE %s.t%%s IS %%L$f$, i, i);
  END IF;
END LOOP; END $$;\n' $((k * 100 + 1)) $((k * 100 + 100)) $s $s $s $s $s $s $s $s $s $s $s $s $s $s $s
    done
  done
  echo 'VACUUM ANALYZE;'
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

# Our listing statement (written by a first run) and psql's own commands.
"$build/objectlist/bench_objectlist" big "$work/list.sql" >/dev/null
printf '%s\n' '\dt big.*' '\di big.*' '\dv big.*' '\dm big.*' '\ds big.*' '\df big.*' '\dT big.*' >"$work/psql-list.sql"

# Our statement's rows one a line (a function's argument fields hold line
# breaks: the rows are split at a record separator instead).
psql -X -q -At -F '|' -R $'\x1e' -d $db -f "$work/list.sql" | tr -d '\r\n' | tr '\036' '\n' >"$work/ours.rows"
# The same objects on both sides: "KIND|name" of every object of the kinds
# psql lists, ours from the statement's rows, psql's from each command.
awk -F'|' '$1 ~ /^(TABLE|INDEX|VIEW|SEQUENCE|FUNCTION|TYPE)$/ { print $1 "|" $2 }' "$work/ours.rows" \
  | LC_ALL=C sort >"$work/ours.objects"
for c in 'dt TABLE' 'di INDEX' 'dv VIEW' 'dm VIEW' 'ds SEQUENCE' 'df FUNCTION' 'dT TYPE'; do
  set -- $c
  # (\dT names a type as format_type does: with its schema, outside the path)
  psql -X -q -At -F '|' -d $db -c "\\$1 big.*" | awk -F'|' -v k="$2" '{ sub(/^big\./, "", $2); print k "|" $2 }'
done | LC_ALL=C sort >"$work/psql.objects"
if ! cmp -s "$work/ours.objects" "$work/psql.objects"; then
  echo "the listings differ (ours <, psql >):" >&2
  diff "$work/ours.objects" "$work/psql.objects" | head -20 >&2
  exit 1
fi
# Rows each run must show: ours every row of the statement but the argument
# type rows (triggers, rules and constraints too), psql every line it prints.
ours_rows=$(grep -vc '^#ARGTYPE|' "$work/ours.rows")
psql_rows=$(psql -X -q -At -d $db -f "$work/psql-list.sql" | grep -c '')
echo "objects of the kinds psql lists: $(grep -c '' "$work/ours.objects") on both sides;" \
  "rows shown: ours $ours_rows (with triggers, rules and constraints), psql $psql_rows lines"

source "$here/../statements.sh"
echo "statements: ours $(statements_of $db "$build/latency/bench_logon" big) (log-on included)," \
  "psql $(statements_of $db psql -X -q -At -d $db -f "$work/psql-list.sql")"
echo "server time of the listing (planning and execution, median of 5 fresh sessions; target: ours <= psql):" \
  "ours $(server_median_of 5 $db psql -X -q -At -d $db -f "$work/list.sql")," \
  "psql's commands $(server_median_of 5 $db psql -X -q -At -d $db -f "$work/psql-list.sql")"

for rtt in 0 20 50; do
  relay_start "$rtt"
  python3 "$here/../harness.py" --title "object list, $rtt ms round trips: log-on to a schema of 1,000 tables, its objects listed" \
    --pairs 5 --rows "ours=$ours_rows" --rows "psql=$psql_rows" \
    --note "process: whole processes (start, log-on, the listing; ours also reads the schema tree, fills and paints the list)" \
    --note "psql: \\dt \\di \\dv \\dm \\ds \\df \\dT of the schema in one process (targets: ours/psql <= 1.2 at 0 ms, <= 1.0 at 20 and 50 ms)" \
    --case "ours" "$build/latency/bench_logon big" \
    --case "psql:-:-:-:lines" "psql -X -q -At -d $db -f $work/psql-list.sql"
  relay_stop
done
# straight to the server again (both sides)
relay_start 0
python3 "$here/../harness.py" --title "object list: selecting the node of a schema of 1,000 tables" --pairs 5 \
  --rows "ours=$ours_rows" --rows "psql=$psql_rows" \
  --note "ours span: selecting the schema node until the last row is in the list and painted (catalog" \
  --note "  statement, filling the list, sorting and painting); process: whole processes, ours with its log-on" \
  --note "psql: \\dt \\di \\dv \\dm \\ds \\df \\dT of the schema in one process" \
  --note "bytes_per_row: growth of our resident size over the refill per row (target <= 300)" \
  --keys list_kb,bytes_per_row \
  --case "ours:wall_ms" "$build/objectlist/bench_objectlist big $work/list.sql" \
  --case "psql:-:-:-:lines" "psql -X -q -At -d $db -f $work/psql-list.sql"
