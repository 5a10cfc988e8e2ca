#!/usr/bin/env bash
# Formats the same script with our formatter and with pgFormatter (pg_format),
# each as a whole process, at 1,000 and 10,000 lines; prints the times, the
# ratio and how our time grows with the length.
set -euo pipefail
bin="$QX_BUILD_DIR/bench/format/bench_format"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s%N; }
best_of() { # best_of N cmd... -> best wall time in ms
  local n=$1; shift; local best=
  for _ in $(seq "$n"); do
    local t0; t0=$(now); "$@" >/dev/null; local t1; t1=$(now)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
declare -A ours inproc
for n in 1000 10000; do
  "$bin" --write "$n" "$work/s$n.sql"
  ours[$n]=$(best_of 3 "$bin" "$work/s$n.sql" "$work/o$n.sql")
  theirs=$(best_of 1 pg_format -o "$work/p$n.sql" "$work/s$n.sql")
  inproc[$n]=$("$bin" "$work/s$n.sql" "$work/o$n.sql")
  ratio=$(awk -v a="$theirs" -v b="${ours[$n]}" 'BEGIN { if (b < 1) b = 1; printf "%.1f", a / b }')
  echo "format $n lines: ours ${ours[$n]} ms (FormatSQL alone ${inproc[$n]} ms), pg_format ${theirs} ms, pg_format/ours = ${ratio}x"
done
awk -v a="${inproc[1000]}" -v b="${inproc[10000]}" 'BEGIN { if (a < 0.01) a = 0.01; printf "FormatSQL growth 1,000 -> 10,000 lines: %.1fx (linear = 10x)\n", b / a }'
