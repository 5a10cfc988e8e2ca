#!/usr/bin/env bash
# 10,000 lines pasted into a table through the result frame (one INSERT per
# line, all in one transaction, the frame's grid shown offscreen), against
# psql running the same 10,000 INSERTs in one transaction. Runs interleaved
# (see ../harness.py); both empty the table before they start.
# Called by scripts/bench.sh with QX_PGHOST/PORT/USER/PASSWORD and QX_BUILD_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/paste/bench_paste"
export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
db=qx_bench_paste
rows=${QX_PASTE_ROWS:-10000}
export QX_PASTE_ROWS=$rows
PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
psql -X -q -d $db -c "CREATE TABLE paste_t(id integer PRIMARY KEY, name text, note text, n numeric)"
export QX_PGDATABASE=$db

# The reference's script: the same values, one INSERT per line, one transaction.
script=$(mktemp /tmp/qx-paste-XXXXXX.sql)
trap 'rm -f "$script"' EXIT
{
  echo "TRUNCATE paste_t;"
  echo "\\timing on"
  echo "BEGIN;"
  for ((i = 1; i <= rows; i++)); do
    echo "INSERT INTO paste_t(id, name, note, n) VALUES ($i, 'name $i', 'note for row $i', $((i % 1000)));"
  done
  echo "COMMIT;"
  # The rows stored, printed outside the timing for the harness's check.
  echo "\\timing off"
  echo "SELECT 'rows=' || count(*) FROM paste_t;"
} >"$script"

python3 "$here/../harness.py" --title "paste $rows lines into a table" --pairs 7 \
  --note "span: ours from the paste command to the commit (after connecting and opening the frame); psql: its own \\timing of BEGIN, the INSERTs and COMMIT" \
  --note "target: ours/psql <= 1.5; both count the table's rows after the commit" \
  --rows "$rows" \
  --case "ours:wall_ms" "$bin" \
  --case "psql:psql_ms" "psql -X -q -At -d $db -f $script"
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
