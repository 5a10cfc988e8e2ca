#!/usr/bin/env bash
# Parses the benchmark script statement by statement at 1,000 and 10,000
# lines; prints the times and how they grow with the length.
set -euo pipefail
bin="$QX_BUILD_DIR/bench/parse/bench_parse"
read -r t1 n1 _ _ < <("$bin" 1000)
read -r t10 n10 _ _ < <("$bin" 10000)
echo "parse 1000 lines ($n1 statements): $t1 ms"
echo "parse 10000 lines ($n10 statements): $t10 ms"
awk -v a="$t1" -v b="$t10" 'BEGIN { if (a < 0.01) a = 0.01; printf "parse growth 1,000 -> 10,000 lines: %.1fx (linear = 10x)\n", b / a }'
