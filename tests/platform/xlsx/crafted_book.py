# Writes a workbook of one sheet: crafted_book.py OUT ROWS_FILE FILLER_MB [SHEET_ID [COLS_FILE]]
# The sheet holds the XML of ROWS_FILE inside <sheetData>, then FILLER_MB megabytes of
# blanks (streamed, so a small file can inflate to a large part). SHEET_ID is the
# sheet's sheetId (1); COLS_FILE holds XML written before <sheetData> (a <cols> part).
import sys, json, zipfile
out, mb = sys.argv[1], int(sys.argv[3])
with open(sys.argv[2], encoding='utf-8') as r:
    rows = r.read()
sheet_id = sys.argv[4] if len(sys.argv) > 4 else '1'
cols = ''
if len(sys.argv) > 5:
    with open(sys.argv[5], encoding='utf-8') as r:
        cols = r.read()
ct = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/>'
      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
      '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
      '</Types>')
rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>')
wb = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
      '<sheet name="S" sheetId="' + sheet_id + '" r:id="rId1"/></sheets></workbook>')
wbrels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
          '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
          '</Relationships>')
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', ct)
    z.writestr('_rels/.rels', rels)
    z.writestr('xl/workbook.xml', wb)
    z.writestr('xl/_rels/workbook.xml.rels', wbrels)
    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as f:
        f.write(b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">')
        f.write(cols.encode())
        f.write(b'<sheetData>')
        f.write(rows.encode())
        chunk = b' ' * (1 << 20)
        for _ in range(mb):
            f.write(chunk)
        f.write(b'</sheetData></worksheet>')
print(json.dumps({'ok': True}))
