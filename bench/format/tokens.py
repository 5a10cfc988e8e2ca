#!/usr/bin/env python3
"""tokens.py IN OUT [NAME]: checks that OUT holds the tokens of IN in order.

A formatter may change white space and the case of words (keywords), and
nothing else: quoted texts and the words of comments must come out as they
went in. Exits 1 and shows the first difference otherwise; prints the
number of tokens compared when they agree.
"""

import re
import sys

TOKEN = re.compile(r"""
    (?P<line>--[^\r\n]*)
  | (?P<block>/\*.*?\*/)
  | (?P<squote>'(?:[^']|'')*')
  | (?P<dquote>"(?:[^"]|"")*")
  | (?P<word>[A-Za-z_\u0080-\uffff][A-Za-z0-9_$#\u0080-\uffff]*)
  | (?P<number>[0-9]+(?:\.[0-9]*)?)
  | (?P<op>::|:=|<>|!=|<=|>=|\|\||[^\sA-Za-z0-9_])
""", re.S | re.X)


def tokens(text):
    out = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        t = m.group()
        if kind == "word":
            t = t.upper()
        elif kind in ("line", "block"):
            t = " ".join(t.split())   # a comment's words, its spacing aside
        out.append((kind, t))
    return out


def main():
    src, dst = open(sys.argv[1], encoding="utf-8").read(), open(sys.argv[2], encoding="utf-8").read()
    name = sys.argv[3] if len(sys.argv) > 3 else sys.argv[2]
    a, b = tokens(src), tokens(dst)
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            lo = max(0, i - 5)
            sys.exit("%s: token %d differs: %r became %r\n  input:  %s\n  output: %s" % (
                name, i, x[1], y[1], " ".join(t for _, t in a[lo:i + 5]), " ".join(t for _, t in b[lo:i + 5])))
    if len(a) != len(b):
        sys.exit("%s: %d tokens in, %d out" % (name, len(a), len(b)))
    print("%s: all %d tokens of the input in order (white space and word case aside)" % (name, len(a)))


if __name__ == "__main__":
    main()
