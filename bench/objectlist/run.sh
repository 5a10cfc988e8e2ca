#!/usr/bin/env bash
# Selecting the node of a schema with 10,000 tables and 5,000 functions in the
# object list (the list of every kind of that schema) until the last row is
# shown, against psql running the same catalog statements (type table and
# list) with its output thrown away. Called by scripts/bench.sh with
# QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
bin="$QX_BUILD_DIR/bench/objectlist/bench_objectlist"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_objectlist
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
# One transaction per thousand objects keeps within the server's lock table.
{
  echo 'CREATE SCHEMA big;'
  for k in 0 1 2 3 4 5 6 7 8 9; do
    printf 'DO $$ BEGIN FOR i IN %d..%d LOOP EXECUTE format($f$CREATE TABLE big.t%%s (id int, v text)$f$, i); END LOOP; END $$;\n' $((k * 1000 + 1)) $((k * 1000 + 1000))
  done
  for k in 0 1 2 3 4; do
    printf 'DO $$ BEGIN FOR i IN %d..%d LOOP EXECUTE format($f$CREATE FUNCTION big.f%%s(a int, b text, OUT c int) LANGUAGE sql AS \047SELECT 1\047$f$, i); END LOOP; END $$;\n' $((k * 1000 + 1)) $((k * 1000 + 1000))
  done
  echo 'VACUUM ANALYZE;'
} | psql -X -q -v ON_ERROR_STOP=1 -d $db
export QX_PGDATABASE=$db
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen

now() { date +%s%N; }
best_ours=999999999; ours_line=""
for _ in 1 2 3; do
  line=$("$bin" big "$work/list.sql")
  ms=$(sed -n 's/.*wall_ms=\([0-9]*\).*/\1/p' <<<"$line")
  if [ "$ms" -lt "$best_ours" ]; then best_ours=$ms; ours_line=$line; fi
done
best_psql=999999999
for _ in 1 2 3; do
  s=$(now); psql -X -q -At -d $db -f "$work/list.sql" -o /dev/null; e=$(now)
  ms=$(( (e - s) / 1000000 )); [ $ms -lt $best_psql ] && best_psql=$ms
done
echo "$ours_line"
awk -v o="$best_ours" -v p="$best_psql" 'BEGIN {
  printf "object list, schema of 10,000 tables and 5,000 functions: ours %d ms | psql %d ms\n", o, p
  printf "ratio ours/psql %.2f (target <= 1.50)\n", o / p
}'
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
