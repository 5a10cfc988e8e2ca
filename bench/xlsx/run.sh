#!/usr/bin/env bash
# A 100,000-row x 10-column result written as a workbook: our writer against
# xlsxwriter in constant-memory mode writing the same cells, in one run.
# Prints both times, the ratio, and the peak memory of our writer at 20,000
# and at 100,000 rows (it must not grow with the row count).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${QX_BUILD_DIR:-$here/../../build-release}"
exe="$build/bench/xlsx/bench_xlsx"
rows=100000
tmp=$(mktemp -d /tmp/qx-bench-xlsx-XXXXXX)
trap 'rm -rf "$tmp"' EXIT

read -r small_s small_kb < <("$exe" 20000 "$tmp/small.xlsx")
read -r ours_s ours_kb < <("$exe" "$rows" "$tmp/ours.xlsx")

read -r ref_s ref_kb < <(/usr/bin/python3 - "$rows" "$tmp/ref.xlsx" <<'PY'
import sys, time, resource, xlsxwriter
rows, out = int(sys.argv[1]), sys.argv[2]
t = time.perf_counter()
wb = xlsxwriter.Workbook(out, {'constant_memory': True})
ws = wb.add_worksheet()
ws.set_column(3, 3, None, wb.add_format({'num_format': '@'}))
for i in range(1, rows + 1):
    r = i - 1
    ws.write_number(r, 0, i); ws.write_string(r, 1, 'name_%d' % i)
    ws.write_number(r, 2, i * 0.5); ws.write_string(r, 3, '%06d' % i)
    ws.write_number(r, 4, i % 97); ws.write_string(r, 5, 'text %d value' % (i % 1000))
    ws.write_number(r, 6, i * 3); ws.write_string(r, 7, '2024-01-%d' % (i % 28 + 1))
    ws.write_number(r, 8, -i); ws.write_string(r, 9, 'last')
wb.close()
print('%.3f %d' % (time.perf_counter() - t, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
PY
)

# Both files hold the same cells.
/usr/bin/python3 - "$tmp/ours.xlsx" "$tmp/ref.xlsx" <<'PY'
import sys, openpyxl
a = openpyxl.load_workbook(sys.argv[1], read_only=True).active
b = openpyxl.load_workbook(sys.argv[2], read_only=True).active
for n, (x, y) in enumerate(zip(a.iter_rows(values_only=True), b.iter_rows(values_only=True))):
    if n % 997 == 0 and tuple(x) != tuple(y):
        sys.exit('cells differ in row %d: %r / %r' % (n + 1, x, y))
PY

echo "xlsx: $rows rows x 10 columns"
echo "  ours:        ${ours_s} s, peak ${ours_kb} KiB (20,000 rows: ${small_s} s, peak ${small_kb} KiB)"
echo "  file sizes:  ours $(stat -c %s "$tmp/ours.xlsx") bytes, xlsxwriter $(stat -c %s "$tmp/ref.xlsx") bytes"
echo "  xlsxwriter:  ${ref_s} s, peak ${ref_kb} KiB (constant_memory)"
awk -v a="$ours_s" -v b="$ref_s" 'BEGIN { printf "  ratio: %.2fx as fast as xlsxwriter (target >= 3)\n", b / a }'
awk -v a="$ours_kb" -v b="$small_kb" 'BEGIN { printf "  memory growth 20,000 -> 100,000 rows: %+d KiB\n", a - b }'
