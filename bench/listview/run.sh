#!/usr/bin/env bash
# The object list's list view with 15,000 objects: fill, sort by name, by a
# numeric column and by kind, select all and copy; against Qt's own item
# widget doing the same work. Each process measures one of the two over 7
# whole cycles and prints the median per step; the processes run
# interleaved (see ../harness.py), so every step has 7 x 7 samples.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/listview/bench_listview"
n=${1:-15000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work
python3 "$here/../harness.py" --title "list view, $n rows: ours against QTreeWidget" --pairs 7 \
  --note "span: the sum of the step medians of one process (7 cycles of all steps)" \
  --data-key text_bytes --keys fill_ms,sort_name_ms,sort_size_ms,sort_kind_ms,copy_ms \
  --case "ours:total_ms" "$bin ours $n 7" \
  --case "QTreeWidget:total_ms" "$bin ref $n 7"
