#!/usr/bin/env bash
# The rows of a table of 1,000,000 rows (identity, text, numeric,
# timestamptz, a text with quotes and line breaks now and then, bytea)
# written as INSERT statements into a file through the object list's script
# output, against the same statements made the way that holds everything
# before writing; runs interleaved (see ../harness.py).
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/tabledata/bench_tabledata"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_tabledata
rows=${QX_BENCH_TABLEDATA_ROWS:-1000000}
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
psql -X -q -v ON_ERROR_STOP=1 -d $db <<SQL
CREATE SCHEMA big;
CREATE TABLE big.rows (id int GENERATED ALWAYS AS IDENTITY, name text, amount numeric(12,2), at timestamptz,
  note text, data bytea);
INSERT INTO big.rows (name, amount, at, note, data)
  SELECT 'name ' || i, i * 0.25, timestamptz '2024-01-01 00:00:00+00' + i * interval '1 minute',
         CASE WHEN i % 10 = 0 THEN E'it''s line one\nline two \\\\ ' || i END,
         CASE WHEN i % 4 = 0 THEN decode(md5(i::text), 'hex') END
  FROM generate_series(1, $rows) i;
VACUUM ANALYZE big.rows;
SQL
export QX_PGDATABASE=$db
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run"

python3 "$here/../harness.py" --title "table data as INSERT statements: $rows rows into one file" \
  --pairs 5 \
  --note "ours: the object list's script output of the table with its data, a file per table; whole: the" \
  --note "  same statements made holding everything first (the result read whole, every statement in one" \
  --note "  list, then written); whole reads the table twice, so its time is no reference, its memory is" \
  --note "peak_output_kb: peak growth of the resident size while writing, above its level before the command;" \
  --note "  peak_per_file: that growth over the size of the rows' file (target: well below 1, flat in the rows)" \
  --note "file_sum: a sum of the rows' file's bytes; every run of both cases must write the same file" \
  --keys file_bytes,peak_output_kb,peak_per_file \
  --rows "$rows" --agree file_sum \
  --case "ours:wall_ms" "$bin big rows $work/ours ours" \
  --case "whole:wall_ms" "$bin big rows $work/whole whole"
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
