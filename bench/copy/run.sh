#!/usr/bin/env bash
# COPY of a table of 1,000,000 rows (five columns, NULLs and empty strings
# among them) into a server-side file and back into an empty table, through
# the loader window, against psql running the same COPY statements;
# interleaved (see ../harness.py). The time is the server's: ours must add
# next to nothing. Called by scripts/bench.sh with QX_PGHOST/PORT/USER/
# PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/copy/bench_copy"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_copy
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
psql -X -q -v ON_ERROR_STOP=1 -d $db <<'SQL'
CREATE SCHEMA big;
CREATE TABLE big.t (id int PRIMARY KEY, a text, b text, n numeric(12,2), at timestamptz);
INSERT INTO big.t
SELECT i, CASE WHEN i % 10 = 0 THEN NULL WHEN i % 10 = 1 THEN '' ELSE md5(i::text) END,
       'row ' || i || E'\ttab', i * 1.25, timestamptz '2020-01-01' + i * interval '1 minute'
FROM generate_series(1, 1000000) i;
CREATE TABLE big.t2 (LIKE big.t);
VACUUM ANALYZE;
SQL
export QX_PGDATABASE=$db
work=$(mktemp -d /tmp/qx-bench-copy-XXXXXX)
trap 'rm -rf "$work"' EXIT
# The server process writes and reads the files.
chmod 777 "$work"
mkdir -m 777 "$work/ours" "$work/ref"
home=$(mktemp -d)
trap 'rm -rf "$work" "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$home/run"
psql -X -q -d $db -c "COPY big.t TO '$work/load.dat'"

python3 "$here/../harness.py" --title "COPY unload: 1,000,000 rows into a server-side file" \
  --note "ours: the loader window's unload of the table (statement built by the window, run by the" \
  --note "  script-run window on the session); span (wall_ms): from the run button to the end of the run;" \
  --note "  psql: the same COPY statement, its \\timing (psql_ms); rows: lines of the file written" \
  --keys setup_ms \
  --rows ours=1000000 \
  --case "ours:wall_ms" "$bin unload big t $work/ours/" \
  --case "psql:psql_ms:-:-:lines" "psql -X -q -d $db -c \"\\timing on\" -c \"COPY \\\"big\\\".\\\"t\\\" TO '$work/ref/big.t.dat'\""
cmp -s <(sort "$work/ours/big.t.dat") <(sort "$work/ref/big.t.dat") || { echo "  MISMATCH: unloaded files differ"; exit 1; }

python3 "$here/../harness.py" --title "COPY load: 1,000,000 rows from a server-side file into an empty table" \
  --note "ours: the loader window's load of the file (the table emptied before the span); span (wall_ms):" \
  --note "  from the run button to the end of the run; psql: TRUNCATE, then the same COPY statement, only" \
  --note "  the COPY timed (psql_ms); rows: count(*) of the table afterwards (ours)" \
  --keys setup_ms \
  --rows ours=1000000 \
  --case "ours:wall_ms" "$bin load big t2 $work/load.dat" \
  --case "psql:psql_ms:-:-:lines" "psql -X -q -d $db -c \"TRUNCATE big.t2\" -c \"\\timing on\" -c \"COPY \\\"big\\\".\\\"t2\\\" FROM '$work/load.dat'\""
n=$(psql -X -At -d $db -c "SELECT count(*) FROM big.t2")
[ "$n" = 1000000 ] || { echo "  MISMATCH: $n rows loaded"; exit 1; }
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
