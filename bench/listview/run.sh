#!/usr/bin/env bash
# The object list's list view with 15,000 objects: fill, sort by name, by a
# numeric column and by kind, select all and copy; against Qt's own item
# widget doing the same work.
set -euo pipefail
QT_QPA_PLATFORM=offscreen "$QX_BUILD_DIR/bench/listview/bench_listview" "${1:-15000}"
