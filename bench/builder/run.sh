#!/usr/bin/env bash
# Lays out SELECT statements of growing size in the SQL builder's design
# (boxes placed, conditions read into the grid): 8, 16, 32 (2,700 tables),
# 64 and 256 KB, the tables in proportion to the size. Linear growth
# doubles the time with the size.
set -euo pipefail
bin="$QX_BUILD_DIR/bench/builder/bench_builder"
echo "builder: a SELECT of N tables in its FROM list, the rest of the text conditions chaining them"
for spec in "680 8192" "1360 16384" "2700 32768" "5400 65536" "21600 262144"; do
  set -- $spec
  echo "  $1 tables, $2 bytes: $("$bin" "$1" "$2")"
done
