#!/usr/bin/env bash
# One million rows of five columns shown in the vertical grid (model over the
# row store, a real view offscreen), against a bare libpq single-row loop that
# keeps every value in one geometrically grown buffer plus a 4-byte offset per
# value (../libpqkeep.h); runs interleaved in one go.
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
bin="$QX_BUILD_DIR/bench/grid/bench_grid"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_grid
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
psql -X -q -d $db <<'SQL'
CREATE TABLE f(i integer, t text, ts timestamptz, n numeric, b boolean);
INSERT INTO f
SELECT g, 'name ' || md5(g::text), timestamptz '2024-01-01 00:00:00+00' + g * interval '1 second',
       (g % 100000) / 100.0, g % 2 = 0
FROM generate_series(1, 1000000) g;
VACUUM ANALYZE f;
SQL
export QX_PGDATABASE=$db
sql="SELECT i, t, ts, n, b FROM f"

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
text_bytes=$(psql -X -q -At -d $db -c "SELECT sum(octet_length(i::text) + octet_length(t) + octet_length(ts::text)
  + octet_length(n::text) + octet_length(b::text)) FROM f")

python3 "$here/../harness.py" --title "grid: 1e6 rows x 5 columns shown in the vertical grid" --pairs 5 \
  --data-bytes "$text_bytes" \
  --note "span: from sending the statement until all rows are in (grid: model over the row store, a real view offscreen, painted)" \
  --note "first: first row painted in the grid (target <= 50 ms); libpq: first row kept" \
  --note "libpq = single-row mode keeping every value in one geometrically grown buffer plus a 4-byte offset" \
  --note "  per value (target: grid/libpq <= 1.3); peak_kb: growth of the resident size during the fetch" \
  --note "scroll_ms: jump to the last record and paint it; peak memory target <= 1.5x the text size" \
  --keys scroll_ms,peak_kb --rows 1000000 \
  --case "grid:wall_ms:first_row_ms" "$bin grid '$sql'" \
  --case "libpq:wall_ms:first_row_ms" "$bin libpq '$sql'"
# Esc while rows arrive: how soon the grid is usable again
"$bin" cancel "$sql"
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
