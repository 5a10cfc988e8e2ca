#!/usr/bin/env bash
# One million rows of five columns (integer, text, timestamptz, numeric,
# boolean) fetched through our data-access layer, against a bare libpq
# single-row loop (the limit), psql with FETCH_COUNT=1000 and COPY TO STDOUT.
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
bin="$QX_BUILD_DIR/bench/fetch/bench_fetch"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_fetch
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

now() { date +%s%N; }
best() { # best of 3 runs of a command line: prints its output line with the lowest wall_ms
  local out bestline="" bestms=999999999
  for _ in 1 2 3; do
    out=$("$@")
    ms=$(sed -n 's/.*wall_ms=\([0-9]*\).*/\1/p' <<<"$out")
    if [ "$ms" -lt "$bestms" ]; then bestms=$ms; bestline=$out; fi
  done
  echo "$bestline"
}
timed() { # best of 3 wall times in ms of a shell command
  local b=999999999
  for _ in 1 2 3; do
    local s=$(now); bash -c "$1" >/dev/null; local e=$(now)
    local ms=$(( (e - s) / 1000000 )); [ $ms -lt $b ] && b=$ms
  done
  echo $b
}

ours=$(best "$bin" ours "$sql")
bare=$(best "$bin" libpq "$sql")
psql_ms=$(timed "psql -X -q -At -d $db -v FETCH_COUNT=1000 -c '$sql' -o /dev/null")
copy_ms=$(timed "psql -X -q -d $db -c 'COPY ($sql) TO STDOUT' > /dev/null")

echo "$ours"
echo "$bare"
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
o_ms=$(field wall_ms "$ours"); l_ms=$(field wall_ms "$bare")
o_first=$(field first_row_ms "$ours"); o_peak=$(field peak_kb "$ours"); text=$(field text_bytes "$ours")
awk -v o="$o_ms" -v l="$l_ms" -v p="$psql_ms" -v c="$copy_ms" -v first="$o_first" -v peak="$o_peak" -v text="$text" 'BEGIN {
  printf "fetch 1e6 rows: ours %d ms | bare libpq %d ms | psql FETCH_COUNT=1000 %d ms | COPY TO STDOUT %d ms\n", o, l, p, c
  printf "wall ratio ours/libpq %.2f (target <= 1.30) | ours/psql %.2f (target < 1) | ours/copy %.2f\n", o / l, o / p, o / c
  printf "peak memory %.1f MB for %.1f MB of result text: ratio %.2f (target <= 1.50)\n", peak / 1024, text / 1048576, peak * 1024 / text
  printf "first row after %.1f ms (target <= 50)\n", first
}'
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
