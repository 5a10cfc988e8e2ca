#!/usr/bin/env bash
# COPY of a table of 1,000,000 rows (five columns, NULLs and empty strings
# among them) into a file of the client's and back into an empty table,
# through the loader window (COPY TO STDOUT / FROM STDIN on the session's
# connection), against psql's \copy of the same table and options;
# interleaved, after a warm-up round (see ../harness.py). Ours must be no
# slower than psql. Every run of either side is
# checked: the rows it reports and a checksum of what it wrote (the file, or
# the loaded table), the same in every run; at the end the files of both
# sides are compared byte for byte and the loaded table with the original.
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and
# QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/copy/bench_copy"
# psql writes and reads the files in the encoding ours asks for (a COPY
# without ENCODING uses the client's).
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD PGCLIENTENCODING=UTF8
db=qx_bench_copy
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
# A scan starts at the first row, not where the last one left off, so that
# every unload writes the rows in the same order and the files compare.
psql -X -q -d postgres -c "ALTER DATABASE $db SET synchronize_seqscans = off"
psql -X -q -v ON_ERROR_STOP=1 -d $db <<'SQL'
CREATE EXTENSION pg_stat_statements;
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
home=$(mktemp -d)
trap 'rm -rf "$work" "$home"' EXIT
# The files are the client's; the server only reads them for the checksums.
chmod 777 "$work"
mkdir -m 777 "$work/ours" "$work/ref"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$home/run"
psql -X -q -d $db -c "COPY big.t TO '$work/load.dat'"

# The same figures on both sides, outside the timed span: the server's own
# time for the COPY (pg_stat_statements, reset before it), and the checksum
# of the file (the first 48 bits of its md5) or of the loaded table.
reset="SELECT pg_stat_statements_reset()"
server="SELECT 'server_ms=' || round(sum(total_exec_time)) FROM pg_stat_statements WHERE query ILIKE 'copy%'"
filesum() { echo "SELECT 'file_sum=' || ('x' || left(md5(pg_read_binary_file('$1')), 12))::bit(48)::bigint"; }
tablesum="SELECT 'rows=' || count(*), 'table_sum=' || sum(hashtext(t::text)) FROM big.t2 t"
psqlrun="psql -X -q -At -F ' ' -v ON_ERROR_STOP=1 -d $db"

python3 "$here/../harness.py" --title "COPY unload: 1,000,000 rows into a file of the client's" \
  --note "ours: the loader window's unload of the table (COPY TO STDOUT on the session, written by the" \
  --note "  window), the window open and painted beforehand; span (wall_ms): from the run button to the" \
  --note "  end of the run; psql: \\copy of the table into a file, its \\timing" \
  --note "  (psql_ms); rows: lines of the file (ours), the COPY's row count (psql); server_ms: the" \
  --note "  server's time for the COPY (pg_stat_statements)" \
  --keys setup_ms,server_ms \
  --rows 1000000 --agree file_sum \
  --case "ours:wall_ms" "$bin unload big t $work/ours/" \
  --case "psql:psql_ms" "$psqlrun -c \"$reset\" -c \"\\timing on\" -c \"\\copy \\\"big\\\".\\\"t\\\" TO '$work/ref/big.t.dat'\" -c \"\\timing off\" -c \"\\echo rows=:ROW_COUNT\" -c \"$server\" -c \"$(filesum "$work/ref/big.t.dat")\""
cmp "$work/ours/big.t.dat" "$work/ref/big.t.dat" || { echo "  MISMATCH: the unloaded files differ"; exit 1; }
cmp "$work/ours/big.t.dat" "$work/load.dat" || { echo "  MISMATCH: the unloaded file differs from the table's COPY"; exit 1; }
echo "  files: ours and psql's the same byte for byte"

python3 "$here/../harness.py" --title "COPY load: 1,000,000 rows from a file of the client's into an empty table" \
  --note "ours: the loader window's load of the file (COPY FROM STDIN on the session, the table emptied" \
  --note "  before the span), the window open and painted beforehand; span (wall_ms): from the run button" \
  --note "  to the end of the run; psql: TRUNCATE, then \\copy from the file, only the copy timed (psql_ms); rows:" \
  --note "  count(*) of the table afterwards; server_ms: the server's time for the COPY" \
  --keys setup_ms,server_ms \
  --rows 1000000 --agree table_sum \
  --case "ours:wall_ms" "$bin load big t2 $work/load.dat" \
  --case "psql:psql_ms" "$psqlrun -c \"TRUNCATE big.t2\" -c \"$reset\" -c \"\\timing on\" -c \"\\copy \\\"big\\\".\\\"t2\\\" FROM '$work/load.dat'\" -c \"\\timing off\" -c \"$server\" -c \"$tablesum\""
d=$(psql -X -At -d $db -c "SELECT count(*) FROM ((TABLE big.t EXCEPT ALL TABLE big.t2) UNION ALL (TABLE big.t2 EXCEPT ALL TABLE big.t)) x")
[ "$d" = 0 ] || { echo "  MISMATCH: the loaded table differs from the original in $d rows"; exit 1; }
echo "  table: the loaded rows the same as the original's"
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
