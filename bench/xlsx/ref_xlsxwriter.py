#!/usr/bin/env python3
"""The Python reference for the workbook benchmark: the same cells as
bench_xlsx.cpp written with xlsxwriter in constant-memory mode.
    ref_xlsxwriter.py ROWS OUT.xlsx
Prints wall_ms=<time from the first cell to the closed file> file_bytes=<size>
(xlsxwriter deflates at zlib's default level, 6)."""
import os
import sys
import time

import xlsxwriter

rows, out = int(sys.argv[1]), sys.argv[2]
t = time.perf_counter()
wb = xlsxwriter.Workbook(out, {"constant_memory": True})
ws = wb.add_worksheet()
ws.set_column(3, 3, None, wb.add_format({"num_format": "@"}))
for i in range(1, rows + 1):
    r = i - 1
    ws.write_number(r, 0, i)
    ws.write_string(r, 1, "name_%d" % i)
    ws.write_number(r, 2, i * 0.5)
    ws.write_string(r, 3, "%06d" % i)
    ws.write_number(r, 4, i % 97)
    ws.write_string(r, 5, "text %d value" % (i % 1000))
    ws.write_number(r, 6, i * 3)
    ws.write_string(r, 7, "2024-01-%d" % (i % 28 + 1))
    ws.write_number(r, 8, -i)
    ws.write_string(r, 9, "last")
wb.close()
ms = (time.perf_counter() - t) * 1000
print("wall_ms=%.1f file_bytes=%d" % (ms, os.path.getsize(out)))
