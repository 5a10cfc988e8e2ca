#!/usr/bin/env bash
# Selecting the node of a schema with 10,000 tables and 5,000 functions in the
# object list (the list of every kind of that schema) until the last row is
# shown, against psql running the same catalog statement (the list, with the
# types its functions' arguments name) and printing its rows; runs interleaved
# (see ../harness.py).
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/objectlist/bench_objectlist"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_objectlist
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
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
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run"

# A first run writes the catalog statement of the refill for psql. Rows
# checked in every run: ours shows the schema's 10,000 tables and 5,000
# functions (the argument type rows the statement also returns are not
# shown); psql prints every row.
"$bin" big "$work/list.sql" >/dev/null
# (counted as the harness counts the case's lines: psql's Time lines left out)
all_rows=$(psql -X -q -At -d $db -c '\timing on' -f "$work/list.sql" | grep -vc '^Time: ')
python3 "$here/../harness.py" --title "object list: schema of 10,000 tables and 5,000 functions" --pairs 5 \
  --data-key psql:out_bytes --note "data as text (below): the rows as psql prints them" \
  --note "ours span: selecting the schema node until the last row is in the list and painted (catalog" \
  --note "  statement, filling the list, sorting and painting); psql span: its own \\timing of the same" \
  --note "  statement (the list with its argument types), rows printed to a pipe; process: whole processes" \
  --note "bytes_per_row: growth of our resident size over the refill per row (target <= 300)" \
  --keys list_kb,bytes_per_row --rows ours=15000 --rows "psql=$all_rows" \
  --case "ours:wall_ms" "$bin big $work/list.sql" \
  --case "psql:psql_ms:-:out:lines" "psql -X -q -At -d $db -c '\\timing on' -f $work/list.sql"
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
