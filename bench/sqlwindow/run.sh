#!/usr/bin/env bash
# One million rows of five columns selected in the SQL window (the real
# window on a logged-on session, offscreen; the run command, rows streamed
# into the result page), against a libpq program that PQexecs the SELECT and
# keeps the whole result (all rows; ../fetch's pqexec), the libpq single-row
# loop that keeps every value (bench/grid's reference, ../libpqkeep.h; the
# first row) and psql printing the same rows with FETCH_COUNT=1000; runs
# interleaved.
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/sqlwindow/bench_sqlwindow"
ref="$QX_BUILD_DIR/bench/grid/bench_grid"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_sqlwindow
rows=${QX_BENCH_SQLWINDOW_ROWS:-1000000}
source "$here/../fivecolumns.sh"
export QX_PGDATABASE=$db
sql="SELECT i, t, ts, n, b FROM f"
# The window keeps its history and settings in a home of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run"

python3 "$here/../harness.py" --title "SQL window: SELECT of $rows rows x 5 columns" --pairs 7 \
  --data-bytes "$text_bytes" \
  --note "span: window = from the run command until all rows are in the result page (history entry, block" \
  --note "  split, statement, rows into the grid, painting); libpq = from sending to the last row kept;" \
  --note "  psql = its own \\timing of the statement with FETCH_COUNT=1000, every row printed to a pipe" \
  --note "  pqexec = from sending until PQexec returns the whole result, kept in libpq's own form" \
  --note "first: window = the result grid has finished painting with rows (target <= 50 ms);" \
  --note "  libpq = first row kept; launch-first: psql's first output byte since its launch" \
  --note "target: window/pqexec <= 1.2 over the span and the whole process; the first row within 1 ms of" \
  --note "  libpq's first single-row result; sum_first (sum of column i) checked alike on every side" \
  --note "kept_bytes: what holds the rows (window: the row store's arena and row index; libpq: the values'" \
  --note "  bytes plus a 4-byte offset per value); bytes_per_row the same per row (target: window <= 100)" \
  --rows "$rows" --agree sum_first --keys first_row_ms,kept_bytes,bytes_per_row,held_bytes_per_row,peak_kb \
  --case "window:wall_ms:first_row_ms" "$bin '$sql'" \
  --case "libpq:wall_ms:first_row_ms" "$ref libpq '$sql'" \
  --case "pqexec:wall_ms" "$QX_BUILD_DIR/bench/fetch/bench_fetch pqexec '$sql'" \
  --case "psql-fetch1000:psql_ms:-:out:lines" "psql -X -q -At -d $db -v FETCH_COUNT=1000 -c '\\timing on' -c '$sql'"
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
