# Prints every row of the active sheet of a workbook, cells separated by
# tabs (an empty cell as nothing), one line per row.
import sys
import openpyxl

sheet = openpyxl.load_workbook(sys.argv[1]).active
for row in sheet.iter_rows(values_only=True):
    print("\t".join("" if v is None else str(v) for v in row))
