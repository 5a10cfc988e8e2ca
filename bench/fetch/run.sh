#!/usr/bin/env bash
# One million rows of five columns (integer, text, timestamptz, numeric,
# boolean) fetched into memory through our data-access layer, against libpq
# doing the same work three ways (single-row mode keeping every value,
# PQexec keeping the whole result, COPY into one buffer) and against psql
# (FETCH_COUNT=1000, and COPY TO STDOUT). Every case keeps or prints every
# value; runs are interleaved (see ../harness.py).
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/fetch/bench_fetch"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_fetch
rows=${QX_BENCH_FETCH_ROWS:-1000000}
source "$here/../fivecolumns.sh"
export QX_PGDATABASE=$db
sql="SELECT i, t, ts, n, b FROM f"

python3 "$here/../harness.py" --title "fetch $rows rows x 5 columns into memory" --pairs 7 \
  --data-bytes "$text_bytes" \
  --note "span: from sending the statement to the last row kept (after connecting); for psql its own \\timing" \
  --note "first: first row after sending; launch-first: first row (psql: first output byte) since process launch" \
  --note "libpq = single-row mode keeping every value in one geometrically grown buffer plus a 4-byte offset" \
  --note "  per value (the target: ours/libpq <= 1.3); kept_bytes: what each keeps, counted alike (ours: the" \
  --note "  row store's arena and row index; libpq: text plus offsets; copy: COPY's text)" \
  --note "pqexec = PQexec keeping the whole result; copy = COPY TO STDOUT into one buffer" \
  --note "psql cases print every row to a pipe (read by the harness); span is psql's own \\timing" \
  --rows "$rows" --keys kept_bytes \
  --case "ours:wall_ms:first_row_ms:first_row_launch_ms" "$bin ours '$sql'" \
  --case "libpq:wall_ms:first_row_ms:first_row_launch_ms" "$bin libpq '$sql'" \
  --case "pqexec:wall_ms:first_row_ms:first_row_launch_ms" "$bin pqexec '$sql'" \
  --case "copy:wall_ms:first_row_ms:first_row_launch_ms" "$bin copy '$sql'" \
  --case "psql-fetch1000:psql_ms:-:out:lines" "psql -X -q -At -d $db -v FETCH_COUNT=1000 -c '\\timing on' -c '$sql'" \
  --case "psql-copy:psql_ms:-:out:lines" "psql -X -q -d $db -c '\\timing on' -c 'COPY ($sql) TO STDOUT'"
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
