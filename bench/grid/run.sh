#!/usr/bin/env bash
# One million rows of five columns shown in the vertical grid (model over the
# row store, a real view offscreen), against a bare libpq single-row loop that
# keeps every value in one buffer plus offsets; runs interleaved in one go.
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

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
best_grid="" best_ref="" bg=999999999 br=999999999
for _ in 1 2 3; do
  g=$("$bin" grid "$sql"); r=$("$bin" libpq "$sql")
  echo "$g"; echo "$r"
  gm=$(field wall_ms "$g"); rm_=$(field wall_ms "$r")
  if [ "${gm%.*}" -lt "$bg" ]; then bg=${gm%.*}; best_grid=$g; fi
  if [ "${rm_%.*}" -lt "$br" ]; then br=${rm_%.*}; best_ref=$r; fi
done
cancel=$("$bin" cancel "$sql")
echo "$cancel"

awk -v g="$bg" -v r="$br" -v first="$(field first_row_ms "$best_grid")" -v peak="$(field peak_kb "$best_grid")" \
    -v rpeak="$(field peak_kb "$best_ref")" -v text="$(field text_bytes "$best_grid")" \
    -v scroll="$(field scroll_ms "$best_grid")" -v cancel="$(field cancel_ms "$cancel")" 'BEGIN {
  printf "grid 1e6 rows: all rows in %d ms | value-keeping libpq loop %d ms | ratio %.2f (target <= 1.30)\n", g, r, g / r
  printf "first row painted after %.1f ms (target <= 50)\n", first
  printf "peak memory %.1f MB (libpq loop %.1f MB) for %.1f MB of result text: ratio %.2f (target <= 1.50)\n", peak / 1024, rpeak / 1024, text / 1048576, peak * 1024 / text
  printf "to the last record and painted: %.1f ms; Esc while rows arrive: usable again after %.1f ms\n", scroll, cancel
}'
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
