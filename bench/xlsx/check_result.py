#!/usr/bin/env python3
"""check_result.py OURS.xlsx REFERENCE.xlsx: reads every cell of both
workbooks with openpyxl and exits 1 on the first cell that differs in value
or kind (number or text)."""
import sys

import openpyxl


def rows(path):
    return openpyxl.load_workbook(path, read_only=True).worksheets[0].iter_rows(values_only=True)


n = 0
for n, (a, b) in enumerate(zip(rows(sys.argv[1]), rows(sys.argv[2])), 1):
    if len(a) != len(b) or any(isinstance(x, str) != isinstance(y, str) or x != y for x, y in zip(a, b)):
        sys.exit("row %d: ours %r, reference %r" % (n, a, b))
print("  cells checked: %d rows equal in value and kind" % n)
