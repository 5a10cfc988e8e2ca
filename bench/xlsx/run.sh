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

cases=(--case "ours:wall_ms" "$exe $rows $tmp/ours.xlsx")
files=("ours=$tmp/ours.xlsx")
if [ -x "$ref_c" ]; then
  cases+=(--case "libxlsxwriter:wall_ms" "$ref_c $rows $tmp/c.xlsx")
  files+=("libxlsxwriter=$tmp/c.xlsx")
else
  echo "  (libxlsxwriter not built: install libxlsxwriter-dev and build again)"
fi
cases+=(--case "xlsxwriter:wall_ms" "$py $here/ref_xlsxwriter.py $rows $tmp/py.xlsx")
files+=("xlsxwriter=$tmp/py.xlsx")

$py "$here/../harness.py" --title "xlsx: $rows rows x 10 columns written as a workbook" --pairs 5 \
  --data-bytes "$text_bytes" \
  --note "span: from the first cell to the saved file; the references in constant-memory mode" \
  "${cases[@]}"
echo "  file sizes: $(for f in "${files[@]}"; do printf '%s %s bytes  ' "${f%%=*}" "$(stat -c %s "${f#*=}")"; done)"
$py "$here/check.py" "$rows" "${files[@]}"

$py "$here/../harness.py" --title "xlsx: our writer's memory at $rows and at 20,000 rows" --pairs 5 \
  --note "the peak memory must not grow with the row count (rows are streamed to a temporary file)" \
  --case "ours-$rows:wall_ms" "$exe $rows $tmp/ours.xlsx" \
  --case "ours-20000:wall_ms" "$exe 20000 $tmp/small.xlsx"
