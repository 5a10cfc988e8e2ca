#!/usr/bin/env bash
# Rows of the object list's list view selected and deselected one range at a
# time (each row, every other row, blocks of three), at 11,000 and 110,000
# rows: the time must grow linearly with the rows (10x), whatever the shape.
# There is no outside reference doing this work; the comparison is with
# itself at a tenth of the rows (runs interleaved, see ../harness.py).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/selection/bench_selection"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work
for shape in every alternate blocks; do
  case $shape in every) big=110000 small=11000 ;; alternate) big=55000 small=5500 ;; blocks) big=66000 small=6600 ;; esac
  python3 "$here/../harness.py" --title "selection one range at a time, $shape: 110,000 rows against 11,000" --pairs 5 \
    --note "span: selecting the rows range by range, painting, then deselecting them the same way" \
    --note "the ratio of 110,000 rows to 11,000 is 10 for linear growth" \
    --keys select_ms,deselect_ms --rows "110000=$big" --rows "11000=$small" \
    --case "110000:wall_ms" "$bin 110000 $shape" \
    --case "11000:wall_ms" "$bin 11000 $shape"
done
