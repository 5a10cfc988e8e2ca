#!/usr/bin/env bash
# Object comparison of two copies of a schema of 1,000 tables (each with a
# primary key, a check constraint, an index and a grant) and 1,000 functions,
# ten tables and ten functions changed in the second copy, against
# pg_dump --schema-only of both databases plus diff; runs interleaved (see
# ../harness.py).
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/compare/bench_compare"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
one=qx_bench_compare_one
two=qx_bench_compare_two
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $one" \
  -c "DROP DATABASE IF EXISTS $two" -c "CREATE DATABASE $one"
{
  echo 'DO $$ BEGIN CREATE ROLE qx_bench_reader; EXCEPTION WHEN duplicate_object THEN NULL; END $$;'
  echo 'CREATE EXTENSION pg_stat_statements;'
  echo 'CREATE SCHEMA big;'
  # One transaction per hundred tables keeps within the server's lock table.
  for k in $(seq 0 9); do
    printf 'DO $do$ BEGIN FOR i IN %d..%d LOOP EXECUTE format($f$CREATE TABLE big.t%%s (id int PRIMARY KEY, v varchar(40) NOT NULL DEFAULT %%L, n numeric(10,2) CHECK (n >= 0), at timestamptz)$f$, i, %s); EXECUTE format($f$CREATE INDEX t%%s_v ON big.t%%s (v, at)$f$, i, i); EXECUTE format($f$GRANT SELECT, UPDATE ON big.t%%s TO qx_bench_reader$f$, i); EXECUTE format($f$CREATE FUNCTION big.f%%s(a int, b text DEFAULT %%L) RETURNS text LANGUAGE plpgsql STABLE AS $b$BEGIN RETURN b || a * %%s; END$b$$f$, i, %s, i); END LOOP; END $do$;\n' \
      $((k * 100 + 1)) $((k * 100 + 100)) "'x'" "'y'"
  done
  echo 'VACUUM ANALYZE;'
} | psql -X -q -v ON_ERROR_STOP=1 -d $one
psql -X -q -d postgres -c "CREATE DATABASE $two TEMPLATE $one"
{
  echo 'DO $do$ BEGIN FOR i IN 1..10 LOOP'
  echo '  EXECUTE format($f$ALTER TABLE big.t%s ALTER COLUMN v TYPE varchar(50)$f$, i * 97);'
  echo '  EXECUTE format($f$CREATE OR REPLACE FUNCTION big.f%s(a int, b text DEFAULT %L) RETURNS text LANGUAGE plpgsql STABLE AS $b$BEGIN RETURN b || a; END$b$$f$, i * 89, $q$y$q$);'
  echo 'END LOOP; END $do$;'
} | psql -X -q -v ON_ERROR_STOP=1 -d $two
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$work/run"

# tables, their key and other index, functions: 4,000 objects
python3 "$here/../harness.py" --title "Object comparison: two copies of a schema of 1,000 tables (key, check, index, grant) and 1,000 functions" \
  --pairs 5 \
  --note "ours: every object of the schema on both sides paired and written with the script output's" \
  --note "  DDL writers (privileges included) from definitions read in bulk per kind; span (wall_ms): from" \
  --note "  the first catalog read to the last verdict, both sessions connected before; process: the" \
  --note "  whole process (start-up and connecting included)" \
  --note "reference: pg_dump --schema-only -n of the schema from each database into a file, then diff of" \
  --note "  the two files, as one process (bash); its whole process against our span and our process" \
  --keys equal,different,changed_lines \
  --rows ours=4000 \
  --case "ours:wall_ms:-:-:rows" "$bin $one $two big $work/ours.txt" \
  --case "pg_dump+diff:process_ms" "bash $here/reference.sh $one $two big $work"

# The server's side of the same work, both databases together (median of 3
# runs): statements and their planning and execution time.
source "$here/../statements.sh"
mkdir -p "$work/server"
echo "  server (target: ours <= pg_dump+diff): ours $(server_median_of 3 $one,$two "$bin" $one $two big "$work/server.txt")," \
  "pg_dump+diff $(server_median_of 3 $one,$two bash "$here/reference.sh" $one $two big "$work/server")"

# Both sides found the same changes: ours exactly the ten tables and ten
# functions, the dumps' diff the lines of those twenty objects.
status=0
want=$( (for i in $(seq 1 10); do echo "FUNCTION big.f$((i * 89))(int4,text) 内容不一致"; echo "TABLE big.t$((i * 97))() 内容不一致"; done) | LC_ALL=C sort)
got=$(LC_ALL=C sort "$work/ours.txt" | sed '/^$/d')
if [ "$got" != "$want" ]; then
  echo "  MISMATCH: ours found"; echo "$got" | head -30; status=1
fi
lines=$(grep -c '^[<>]' "$work/diff.txt" || true)
tables=$(grep '^[<>]' "$work/diff.txt" | grep -c 'character varying(50)' || true)
bodies=$(grep '^[<>]' "$work/diff.txt" | grep -c 'RETURN b || a;' || true)
echo "  differences: ours $(wc -l <"$work/ours.txt") objects, diff $lines lines ($tables column types, $bodies bodies)"
[ "$tables" = 10 ] && [ "$bodies" = 10 ] || { echo "  MISMATCH: the dumps' diff"; status=1; }
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $two" -c "DROP DATABASE IF EXISTS $one"
exit $status
