#!/usr/bin/env bash
# Loads a settings file with 10,000 and with 100,000 values in one key; prints
# the load time against a bare XML pass over the same file and how the load
# grows with the number of values (linear = 10x).
set -euo pipefail
bin="$QX_BUILD_DIR/bench/settings/bench_settings"
# Each line: medians of seven interleaved rounds and the median of the round
# ratios (store / bare pass), plus the process's peak memory.
for n in 10000 100000; do
  read -r cnt s r ratio peak bytes < <("$bin" "$n")
  size=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }')
  awk -v n="$cnt" -v s="$s" -v r="$r" -v q="$ratio" -v p="$peak" -v z="$size" 'BEGIN {
    printf "settings load %d values (7 interleaved rounds, medians): store %.1f ms, bare XML pass %.1f ms, ratio %.2f; peak %.1f MB for a %s MB file\n", n, s, r, q, p / 1024, z }'
  [ "$n" = 10000 ] && s1=$s || s2=$s
done
awk -v a="$s1" -v b="$s2" 'BEGIN { if (a < 0.01) a = 0.01; printf "settings load growth 10,000 -> 100,000 values: %.1fx (linear = 10x)\n", b / a }'
