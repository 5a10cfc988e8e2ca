#!/usr/bin/env python3
"""check.py ROWS NAME=FILE...: reads every cell of each workbook with openpyxl
and compares it with the cells the writers were asked to write (numbers in
columns 1, 3, 5, 7, 9; texts in the others, column 4 a text of digits).
Also finds the deflate level of each file's sheet by compressing the start
of the sheet again at every level and comparing the bytes. Exits 1 on the
first differing cell."""
import sys
import zipfile
import zlib

import openpyxl


def expected(i):
    return (i, "name_%d" % i, i * 0.5, "%06d" % i, i % 97, "text %d value" % (i % 1000), i * 3,
            "2024-01-%d" % (i % 28 + 1), -i, "last")


def check_cells(name, path, rows):
    sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    n = 0
    for n, got in enumerate(sheet.iter_rows(values_only=True), 1):
        want = expected(n)
        if n > rows or len(got) != len(want) or any(
                type(g) is not type(w) and not (isinstance(g, (int, float)) and isinstance(w, (int, float)))
                or g != w for g, w in zip(got, want)):
            sys.exit("%s: row %d is %r, expected %r" % (name, n, got, want))
    if n != rows:
        sys.exit("%s: %d rows, expected %d" % (name, n, rows))


def deflate_level(path):
    with zipfile.ZipFile(path) as z:
        info = next(i for i in z.infolist() if i.filename.startswith("xl/worksheets/"))
        data = z.read(info)
        with open(path, "rb") as f:
            f.seek(info.header_offset + 26)
            name_len = int.from_bytes(f.read(2), "little")
            extra_len = int.from_bytes(f.read(2), "little")
            f.seek(info.header_offset + 30 + name_len + extra_len)
            raw = f.read(min(info.compress_size, 4096))
    if info.compress_type != zipfile.ZIP_DEFLATED:
        return "stored"
    sample = data[:1 << 20]
    for level in range(0, 10):
        for mem in (8, 9):
            c = zlib.compressobj(level, zlib.DEFLATED, -15, mem)
            out = c.compress(sample)
            if len(out) >= len(raw) and out[:len(raw)] == raw or out[:2048] == raw[:2048] and len(out) >= 2048:
                return "level %d" % level
    return "unknown level"


def main():
    rows = int(sys.argv[1])
    for arg in sys.argv[2:]:
        name, path = arg.split("=", 1)
        check_cells(name, path, rows)
        print("  %s: all %d x 10 cells as written; sheet deflated at %s" % (name, rows, deflate_level(path)))


if __name__ == "__main__":
    main()
