# Prints every row of the active sheet of a workbook, cells separated by
# tabs (an empty cell as nothing), one line per row.
import sys
import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
for row in sheet.iter_rows(values_only=True):
    print("\t".join("" if v is None else str(v) for v in row))
print("widths", sheet.column_dimensions["A"].width, sheet.column_dimensions["B"].width)
