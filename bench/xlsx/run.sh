#!/usr/bin/env bash
# A 100,000-row x 10-column result written as a workbook: our writer against
# libxlsxwriter (C) and xlsxwriter (Python), both in constant-memory mode,
# writing the same cells; runs interleaved (see ../harness.py). Every cell of
# every file is then read back with openpyxl and compared, and the deflate
# level of each file is found from its bytes. Last, our writer at 20,000 and
# at 100,000 rows: its peak memory must not grow with the row count.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${QX_BUILD_DIR:-$here/../../build-release}"
exe="$build/bench/xlsx/bench_xlsx"
ref_c="$build/bench/xlsx/ref_libxlsxwriter"
rows=${QX_BENCH_XLSX_ROWS:-100000}
tmp=$(mktemp -d /tmp/qx-bench-xlsx-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
py=/usr/bin/python3

text_bytes=$($py -c "
import sys
n = int(sys.argv[1])
print(sum(len('%d\tname_%d\t%s\t%06d\t%d\ttext %d value\t%d\t2024-01-%d\t%d\tlast\r\n'
              % (i, i, repr(i * 0.5), i, i % 97, i % 1000, i * 3, i % 28 + 1, -i)) for i in range(1, n + 1)))" "$rows")

# Ours at the references' deflate level (6) is the comparison; ours at its
# default level (1, faster, a larger file) is shown beside it with its size.
cases=(--case "ours-level6:wall_ms" "$exe $rows $tmp/ours6.xlsx 6")
files=("ours-level6=$tmp/ours6.xlsx")
if [ -x "$ref_c" ]; then
  cases+=(--case "libxlsxwriter:wall_ms" "$ref_c $rows $tmp/c.xlsx")
  files+=("libxlsxwriter=$tmp/c.xlsx")
else
  echo "  (libxlsxwriter not built: install libxlsxwriter-dev and build again)"
fi
cases+=(--case "xlsxwriter:wall_ms" "$py $here/ref_xlsxwriter.py $rows $tmp/py.xlsx")
files+=("xlsxwriter=$tmp/py.xlsx")
cases+=(--case "ours-default-level1:wall_ms" "$exe $rows $tmp/ours.xlsx")
files+=("ours-default-level1=$tmp/ours.xlsx")

$py "$here/../harness.py" --title "xlsx: $rows rows x 10 columns written as a workbook" --pairs 5 \
  --data-bytes "$text_bytes" \
  --note "span: from the first cell to the saved file; the references in constant-memory mode" \
  --note "every file deflated at level 6 except ours-default-level1 (our default); file_bytes: each file's size" \
  --keys file_bytes \
  "${cases[@]}"
echo "  file sizes: $(for f in "${files[@]}"; do printf '%s %s bytes  ' "${f%%=*}" "$(stat -c %s "${f#*=}")"; done)"
$py "$here/check.py" "$rows" "${files[@]}"

$py "$here/../harness.py" --title "xlsx: our writer's memory at $rows and at 20,000 rows" --pairs 5 \
  --note "the peak memory must not grow with the row count (rows are streamed to a temporary file)" \
  --case "ours-$rows:wall_ms" "$exe $rows $tmp/ours.xlsx" \
  --case "ours-20000:wall_ms" "$exe 20000 $tmp/small.xlsx"

# The result frame: a 1,000,000-row x 5-column query result exported through
# the Excel button, against psql writing the same query as CSV and xlsxwriter
# writing the same cells (from psql's CSV, read before its clock starts).
# Needs the benchmark server (scripts/bench.sh starts one).
if [ -n "${QX_PGHOST:-}" ]; then
  export PGHOST=$QX_PGHOST PGPORT=$QX_PGPORT PGUSER=$QX_PGUSER PGPASSWORD=$QX_PGPASSWORD
  db=qx_bench_xlsx
  psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
  psql -X -q -d $db <<'SQL'
CREATE TABLE r(i integer, t text, n numeric(12,2), c varchar(10), x float8);
INSERT INTO r
SELECT g, 'name ' || md5(g::text), (g % 100000) / 100.0, lpad((g % 1000000)::text, 7, '0'), g * 0.25
FROM generate_series(1, 1000000) g;
VACUUM ANALYZE r;
SQL
  export QX_PGDATABASE=$db
  sql="SELECT i, t, n, c, x FROM r ORDER BY i"
  res="$build/bench/xlsx/bench_xlsx_result"
  psql -X -q -d $db -c "\\copy ($sql) TO '$tmp/r.csv' CSV HEADER"
  printf '\\timing on\n\\copy (%s) TO %s CSV HEADER\n' "$sql" "'$tmp/psql.csv'" > "$tmp/psql.sql"
  result_bytes=$(stat -c %s "$tmp/r.csv")
  $py "$here/../harness.py" --title "xlsx: a 1e6 x 5 query result exported by the result frame's Excel button" --pairs 5 \
    --data-bytes "$result_bytes" \
    --note "span: from the click to the saved file (the rows already in the frame); psql: the CSV copy as \\timing reports it" \
    --note "xlsxwriter: constant-memory mode, the same cells, rows read from CSV before its clock (target: ours faster)" \
    --keys export_peak_kb \
    --case "result:wall_ms" "$res '$sql' $tmp/result.xlsx" \
    --case "xlsxwriter:wall_ms" "$py $here/ref_result_xlsxwriter.py $tmp/r.csv $tmp/result_py.xlsx" \
    --case "psql-csv:psql_ms" "psql -X -q -d $db -f $tmp/psql.sql"
  $py "$here/check_result.py" "$tmp/result.xlsx" "$tmp/result_py.xlsx" 1000001
  $py "$here/../harness.py" --title "xlsx: the export's memory at 1e6 and at 2e5 rows" --pairs 5 \
    --note "export_peak_kb: growth of the peak resident size during the export; it must not grow with the rows" \
    --keys export_peak_kb \
    --case "result-1e6:wall_ms" "$res '$sql' $tmp/result.xlsx" \
    --case "result-2e5:wall_ms" "$res '$sql LIMIT 200000' $tmp/result_small.xlsx"
  psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db"
fi
