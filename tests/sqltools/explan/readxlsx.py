# Prints every row of the active sheet of a workbook, cells separated by
# tabs (an empty cell as nothing), one line per row.
import sys
import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
for row in sheet.iter_rows(values_only=True):
    print("\t".join("" if v is None else str(v) for v in row))
# the widths as Excel shows them: the stored width less the cell padding
# (5 pixels of a 7-pixel digit)
shown = [round((sheet.column_dimensions[c].width * 7 - 5) / 7, 2) for c in "AB"]
print("widths", shown[0], shown[1])
