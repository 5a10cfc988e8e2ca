#!/usr/bin/env python3
"""check_result.py OURS.xlsx REFERENCE.xlsx [ROWS]: reads every cell of both
workbooks with openpyxl and exits 1 on the first cell that differs in value
or kind (number or text), when one workbook has rows the other lacks (a
truncated file fails), or when ROWS is given and the sheets hold another
number of rows (the header row included)."""
import itertools
import sys

import openpyxl


def rows(path):
    return openpyxl.load_workbook(path, read_only=True).worksheets[0].iter_rows(values_only=True)


n = 0
for n, (a, b) in enumerate(itertools.zip_longest(rows(sys.argv[1]), rows(sys.argv[2])), 1):
    if a is None or b is None:
        sys.exit("row %d: %s has no such row" % (n, "ours" if a is None else "the reference"))
    if len(a) != len(b) or any(isinstance(x, str) != isinstance(y, str) or x != y for x, y in zip(a, b)):
        sys.exit("row %d: ours %r, reference %r" % (n, a, b))
if len(sys.argv) > 3 and n != int(sys.argv[3]):
    sys.exit("%d rows in both workbooks, expected %s" % (n, sys.argv[3]))
print("  cells checked: %d rows equal in value and kind" % n)
