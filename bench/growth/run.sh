#!/usr/bin/env bash
# How text work grows with the length of its text, on the shapes that once
# made it grow with the square of the length (see bench_growth.cpp). There is
# no outside tool doing this work, so each shape is compared with itself:
# four times the text, run interleaved with the smaller one (../harness.py).
# Linear work takes about 4 times as long; quadratic work 16.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/growth/bench_growth"
for shape in nested sequence comments reference; do
  python3 "$here/../harness.py" --title "growth with the length: $shape" --pairs 7 \
    --note "ratio of 256 KB to 64 KB: linear growth is 4, quadratic 16" \
    --keys result \
    --case "256k:work_ms" "$bin $shape 262144 5" \
    --case "64k:work_ms" "$bin $shape 65536 5"
done
