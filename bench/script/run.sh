#!/usr/bin/env bash
# DDL script output of a schema of 1,000 tables (each with a primary key, a
# check constraint, an index and a grant), 50 views and 50 sequences into one
# file, privileges after each object, against pg_dump --schema-only of the
# same schema into a file; then the same at 5,500 objects; runs interleaved
# (see ../harness.py). The database holds unrelated schemas beside each
# (10,000 tables in big10), which the output must not pay for.
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/script/bench_script"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_script
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
# A schema of TABLES tables (each with a primary key, a check constraint,
# an index and a grant) and VIEWS views and as many sequences.
#   schema_of SCHEMA TABLES VIEWS
schema_of() {
  echo "CREATE SCHEMA $1;"
  # One transaction per hundred tables keeps within the server's lock table.
  for k in $(seq 0 $(($2 / 100 - 1))); do
    printf 'DO $$ BEGIN FOR i IN %d..%d LOOP EXECUTE format($f$CREATE TABLE %s.t%%s (id int PRIMARY KEY, v varchar(40) NOT NULL DEFAULT %%L, n numeric(10,2) CHECK (n >= 0), at timestamptz)$f$, i, %s); EXECUTE format($f$CREATE INDEX t%%s_v ON %s.t%%s (v, at)$f$, i, i); EXECUTE format($f$GRANT SELECT, UPDATE ON %s.t%%s TO qx_bench_reader$f$, i); END LOOP; END $$;\n' \
      $((k * 100 + 1)) $((k * 100 + 100)) "$1" "'x'" "$1" "$1"
  done
  printf 'DO $$ BEGIN FOR i IN 1..%d LOOP EXECUTE format($f$CREATE VIEW %s.v%%s AS SELECT id, v FROM %s.t%%s WHERE n > 0$f$, i, i); EXECUTE format($f$CREATE SEQUENCE %s.s%%s START 100 INCREMENT 5$f$, i); END LOOP; END $$;\n' \
    "$3" "$1" "$1" "$1"
}
{
  echo 'DO $$ BEGIN CREATE ROLE qx_bench_reader; EXCEPTION WHEN duplicate_object THEN NULL; END $$;'
  echo 'CREATE EXTENSION pg_stat_statements;'
  schema_of big 1000 50
  # The same objects ten times over, for the output's memory only: what
  # the output holds must not grow with the script.
  schema_of big10 10000 500
  # 5,500 objects: 5,000 tables, 250 views, 250 sequences.
  schema_of big5 5000 250
  # One object far larger than the rest: a table whose comment is 10 MB of
  # lines (one literal over 160,000 lines), among 100 small tables.
  echo 'CREATE SCHEMA large;'
  echo 'DO $$ BEGIN FOR i IN 1..100 LOOP EXECUTE format($f$CREATE TABLE large.t%s (id int PRIMARY KEY, v varchar(40))$f$, i); END LOOP; END $$;'
  echo "DO \$\$ BEGIN EXECUTE format('COMMENT ON TABLE large.t50 IS %L', repeat('a line of the comment, sixty-three characters long ........' || chr(10), 160000)); END \$\$;"
  echo 'VACUUM ANALYZE;'
} | psql -X -q -v ON_ERROR_STOP=1 -d $db
export QX_PGDATABASE=$db
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run"

python3 "$here/../harness.py" --title "DDL script output: schema of 1,000 tables (key, check, index, grant), 50 views, 50 sequences" \
  --pairs 5 \
  --note "ours: the tables (indexes and constraints included), views and sequences of the schema node" \
  --note "  written into one script file, GRANT statements after each object; span (wall_ms): from the" \
  --note "  command to the completion message, after connecting and listing the schema; pg_dump:" \
  --note "  --schema-only -n of the same schema into a file; process: whole processes (start-up," \
  --note "  connecting and listing included for ours); the span ratio sets ours against pg_dump's" \
  --note "  whole process (its start and connecting included, which ours has done before the span)" \
  --note "timed: pg_dump as a whole process (start, connecting, reading the catalog, writing); ours" \
  --note "  after log-on and listing (span) and as a whole process (process column and process ratio:" \
  --note "  start-up, log-on, listing, output and shutting down); setup_ms: ours before the span;" \
  --note "  peak_output_kb / kept_kb: our resident size during / after the output above its level before" \
  --keys objects,script_bytes,setup_ms,peak_output_kb,kept_kb \
  --rows ours=1100 \
  --case "ours:wall_ms:-:-:objects" "$bin big $work/ours.sql" \
  --case "pg_dump:process_ms" "pg_dump --schema-only -n big -f $work/dump.sql $db"
# The same at 5,500 objects; every schema here has the others beside it
# (big10 alone holds 10,000 tables no script of big or big5 touches).
python3 "$here/../harness.py" --title "DDL script output: schema of 5,000 tables (key, check, index, grant), 250 views, 250 sequences" \
  --pairs 3 \
  --note "as above; the database also holds the 10,000 tables of big10 and the 1,000 of big" \
  --keys objects,script_bytes,setup_ms,peak_output_kb,kept_kb \
  --rows ours=5500 \
  --case "ours:wall_ms:-:-:objects" "$bin big5 $work/ours5.sql" \
  --case "pg_dump:process_ms" "pg_dump --schema-only -n big5 -f $work/dump5.sql $db"
# The server's side of the same work: statements and their planning and
# execution time (median of 3 runs; ours counts its log-on and listing too).
source "$here/../statements.sh"
for s in big big5; do
  echo "  server, schema $s (target: ours <= pg_dump): ours $(server_median_of 3 $db "$bin" $s "$work/server.sql")," \
    "pg_dump $(server_median_of 3 $db pg_dump --schema-only -n $s -f "$work/server-dump.sql" $db)"
done
count() { grep -c "$1" "$2" || true; }
# The objects granted to the reader, each once (ours writes a GRANT per
# privilege, pg_dump one per object).
granted() { grep -o "$1" "$2" | tr -d '"' | sort -u | wc -l; }
echo "  script sizes: ours $(wc -c <"$work/ours.sql") bytes, pg_dump $(wc -c <"$work/dump.sql") bytes"
status=0
# The output's memory, once per schema size (memory is not noisy as time
# is): the peak growth of the resident size while the script is written set
# against the script's size and against the largest single object's text
# (the largest file of the same objects written one file per object), and
# what is still held once the output and its windows are done.
echo "  output memory (peak_output_kb: peak growth of the resident size while writing, above its level"
echo "  before the command; peak_per_script / peak_per_largest: that growth over the script's size and"
echo "  over the largest single object's text; kept_kb: still held after the output and its windows"
echo "  closed; target: peak_per_largest <= 2, kept_kb near 0):"
for s in big big10 large; do
  if figures=$("$bin" $s "$work/memory.sql" --memory); then
    echo "  schema $s: $(echo $figures | sed 's/ours //g')"
  else
    echo "  MEMORY RUN FAILED: schema $s"; status=1
  fi
done
# Both scripts must hold the same objects: a short script must not pass.
for what in "CREATE TABLE|^CREATE TABLE|^CREATE TABLE" "CREATE INDEX|CREATE INDEX|^CREATE INDEX" \
            "CREATE VIEW|CREATE \(OR REPLACE \)\?VIEW|^CREATE VIEW" \
            "CREATE SEQUENCE|^CREATE SEQUENCE|^CREATE SEQUENCE"; do
  IFS='|' read -r label ours_re dump_re <<<"$what"
  o=$(count "$ours_re" "$work/ours.sql"); d=$(count "$dump_re" "$work/dump.sql")
  echo "  $label: ours $o, pg_dump $d"
  [ "$o" = "$d" ] || { echo "  MISMATCH: $label"; status=1; }
done
o=$(granted 'ON [A-Z]* "\?big"\?\."\?[a-z0-9_]*"\? TO "\?qx_bench_reader' "$work/ours.sql")
d=$(granted 'ON [A-Z]* "\?big"\?\."\?[a-z0-9_]*"\? TO "\?qx_bench_reader' "$work/dump.sql")
echo "  objects granted to the reader: ours $o, pg_dump $d"
[ "$o" = "$d" ] || { echo "  MISMATCH: objects granted to the reader"; status=1; }
[ "$status" = 0 ] || { echo "  (first lines of a view in ours:)"; grep -m3 -i "view" "$work/ours.sql" || true; }
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
exit $status
