#!/usr/bin/env bash
# 100,000 generated rows of ten columns (sequence key, random texts of four
# kinds, numbers, one with NULLs, a date, a date-time, a choice) into a
# table through the generator window, one transaction (commit interval 0),
# against two references, interleaved (see ../harness.py):
#  - psql's \copy of the identical rows (the same generator and seed, written
#    to a file in COPY's text form) into a table of the same shape;
#  - a server-side INSERT ... SELECT over generate_series of as many rows of
#    the same shape (values computed by the server; no client at all).
# The generator's table and the \copy table must end with the same rows, the
# generate_series table with as many.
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
                         price numeric(10,2), made date, code char(8), tel varchar(13), stamp timestamp,
                         kind varchar(10));
CREATE TABLE bench.ref (LIKE bench.ours INCLUDING ALL);
CREATE TABLE bench.gs (LIKE bench.ours INCLUDING ALL);
SQL
export QX_PGDATABASE=$db
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run"
"$bin" copy bench ours $rows $seed ref "$work/ref.copy"
cat > "$work/gs.sql" <<SQL
TRUNCATE bench.gs;
\\timing on
INSERT INTO bench.gs
SELECT g, left(md5(g::text), 1 + g % 30), left(md5(g::text), 8) || '@example.co.jp', 1 + g % 999,
       CASE WHEN g % 10 = 0 THEN NULL ELSE (g % 1000000) / 100.0 END, date '2000-01-01' + g % 11000,
       upper(left(md5(g::text), 8)), '03-' || lpad((g % 9999 + 1)::text, 4, '0') || '-' || lpad((g % 7919 + 1)::text, 4, '0'),
       timestamp '2020-01-01' + g * interval '97 seconds', (ARRAY['retail', 'wholesale', 'online', 'export'])[1 + g % 4]
FROM generate_series(1, $rows) g;
\\timing off
SELECT 'rows=' || count(*) FROM bench.gs;
SQL

python3 "$here/../harness.py" --title "Test data: 100,000 generated rows of 10 columns into a table" \
  --pairs 5 \
  --note "ours: the generator window's run (rows made on a worker thread, sent with COPY FROM STDIN meanwhile)," \
  --note "  commit interval 0: one transaction, as each reference has;" \
  --note "  span (wall_ms): from the run command to its end, after connecting and opening the window" \
  --note "copy: psql's \\copy of the identical rows from a file, span = the \\copy statement (psql_ms)" \
  --note "gs: the server's own INSERT ... SELECT over generate_series, span = that statement (psql_ms)" \
  --note "process and cpu: the whole process of each side, launch to exit (ours: start-up, log-on and" \
  --note "  window included; psql: connecting, emptying the table, the \\copy, the count)" \
  --rows $rows \
  --case "ours:wall_ms" "$bin run bench ours $rows $seed" \
  --case "copy:psql_ms" "psql -X -q -tA -v ON_ERROR_STOP=1 -d $db -f $work/ref.copy.sql" \
  --case "gs:psql_ms" "psql -X -q -tA -v ON_ERROR_STOP=1 -d $db -f $work/gs.sql"
# the same generator and seed on ours and \copy: the same rows
o=$(psql -X -tA -d $db -c "SELECT md5(string_agg(t::text, '|' ORDER BY id)) FROM bench.ours t")
r=$(psql -X -tA -d $db -c "SELECT md5(string_agg(t::text, '|' ORDER BY id)) FROM bench.ref t")
g=$(psql -X -tA -d $db -c "SELECT count(*) FROM bench.gs")
echo "  contents: ours $o, \\copy $r; generate_series rows $g"
status=0
[ "$o" = "$r" ] || { echo "  MISMATCH: the tables differ"; status=1; }
[ "$g" = "$rows" ] || { echo "  MISMATCH: generate_series wrote $g rows"; status=1; }
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
exit $status
