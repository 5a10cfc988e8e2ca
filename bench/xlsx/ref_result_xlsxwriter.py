#!/usr/bin/env python3
"""The Python reference for the result export: the rows of the benchmark
query, read from psql's CSV before the clock starts, written with xlsxwriter
in constant-memory mode as the result frame writes them (a title row of
column names, text columns formatted "@", numbers as numbers).
    ref_result_xlsxwriter.py IN.csv OUT.xlsx
Prints wall_ms=<time from the first cell to the closed file>."""
import csv
import sys
import time

import xlsxwriter

src, out = sys.argv[1], sys.argv[2]
with open(src, newline="", encoding="utf-8") as f:
    reader = csv.reader(f)
    header = next(reader)
    rows = [(int(i), t, float(n), c, float(x)) for i, t, n, c, x in reader]

t0 = time.perf_counter()
wb = xlsxwriter.Workbook(out, {"constant_memory": True})
ws = wb.add_worksheet()
text = wb.add_format({"num_format": "@"})
ws.set_column(1, 1, None, text)
ws.set_column(3, 3, None, text)
for c, name in enumerate(header):
    ws.write_string(0, c, name)
for r, (i, t, n, c, x) in enumerate(rows, 1):
    ws.write_number(r, 0, i)
    ws.write_string(r, 1, t)
    ws.write_number(r, 2, n)
    ws.write_string(r, 3, c)
    ws.write_number(r, 4, x)
wb.close()
print("wall_ms=%.1f" % ((time.perf_counter() - t0) * 1000))
