#!/usr/bin/env bash
# 100,000 generated rows (sequence key, random texts, numbers with NULLs,
# dates) into a table through the generator window, one transaction, against
# psql running the same rows as INSERT statements in one transaction into a
# table of the same shape; runs interleaved (see ../harness.py). Both tables
# must end with the same rows.
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/datagen/bench_datagen"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_datagen
rows=100000
seed=20240601
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
psql -X -q -v ON_ERROR_STOP=1 -d $db <<'SQL'
CREATE SCHEMA bench;
CREATE TABLE bench.ours (id int PRIMARY KEY, name varchar(30) NOT NULL, mail varchar(40), qty int,
                         price numeric(10,2), made date);
CREATE TABLE bench.ref (LIKE bench.ours INCLUDING ALL);
SQL
export QX_PGDATABASE=$db
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run"
"$bin" sql bench ours $rows $seed ref "$work/ref.sql"
echo "SELECT 'rows=' || count(*) FROM bench.ref;" >> "$work/ref.sql"

python3 "$here/../harness.py" --title "Test data: 100,000 generated rows into a table" \
  --pairs 5 \
  --note "ours: the generator window's run (prepared INSERT, values bound per row, one transaction);" \
  --note "  span (wall_ms): from the run command to its end, after connecting and opening the window" \
  --note "psql: the same rows as 100,000 INSERT statements in one transaction from a file" \
  --rows $rows \
  --case "ours:wall_ms" "$bin run bench ours $rows $seed" \
  --case "psql:process_ms" "psql -X -q -tA -v ON_ERROR_STOP=1 -d $db -f $work/ref.sql"
# the same generator and seed on both sides: the same rows
o=$(psql -X -tA -d $db -c "SELECT md5(string_agg(t::text, '|' ORDER BY id)) FROM bench.ours t")
r=$(psql -X -tA -d $db -c "SELECT md5(string_agg(t::text, '|' ORDER BY id)) FROM bench.ref t")
echo "  contents: ours $o, psql $r"
status=0
[ "$o" = "$r" ] || { echo "  MISMATCH: the tables differ"; status=1; }
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
exit $status
