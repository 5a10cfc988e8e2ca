#!/usr/bin/env bash
# Loads a settings file with 10,000 and with 100,000 values in one key; prints
# the load time against a bare XML pass over the same file and how the load
# grows with the number of values (linear = 10x).
set -euo pipefail
bin="$QX_BUILD_DIR/bench/settings/bench_settings"
read -r n1 s1 r1 < <("$bin" 10000)
read -r n2 s2 r2 < <("$bin" 100000)
awk -v n="$n1" -v s="$s1" -v r="$r1" 'BEGIN { printf "settings load %d values: %.1f ms, bare XML pass %.1f ms, ratio %.2f\n", n, s, r, s / r }'
awk -v n="$n2" -v s="$s2" -v r="$r2" 'BEGIN { printf "settings load %d values: %.1f ms, bare XML pass %.1f ms, ratio %.2f\n", n, s, r, s / r }'
awk -v a="$s1" -v b="$s2" 'BEGIN { if (a < 0.01) a = 0.01; printf "settings load growth 10,000 -> 100,000 values: %.1fx (linear = 10x)\n", b / a }'
