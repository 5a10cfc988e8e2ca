#!/usr/bin/env bash
# Parses the benchmark script statement by statement, in the strict and the
# tolerant mode, at 1,000, 10,000 and 100,000 lines. There is no outside
# tool reading SQL this way, so the comparison is with itself: how the time
# grows with the length (runs interleaved, see ../harness.py).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/parse/bench_parse"
echo "parse: the script repeats six blocks: a SELECT with a join, grouping and HAVING; an INSERT;"
echo "  an UPDATE; a DELETE after a block comment; a SELECT ... UNION SELECT (which raises a parse"
echo "  error in both modes); a procedural block (five statements of no kind)."
for mode in strict tolerant; do
  echo "  $mode, 1,000 lines: $("$bin" 1000 $mode | cut -d" " -f3-)"
done
for mode in strict tolerant; do
  python3 "$here/../harness.py" --title "parse growth with the length, $mode mode" --pairs 5 \
    --note "ratio of 100,000 lines to 10,000 and to 1,000 lines: linear growth is 10 and 100" \
    --data-key text_bytes --keys statements,parsed_fully,failed \
    --case "100000:parse_ms" "$bin 100000 $mode" \
    --case "10000:parse_ms" "$bin 10000 $mode" \
    --case "1000:parse_ms" "$bin 1000 $mode"
done
