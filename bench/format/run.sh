#!/usr/bin/env bash
# Formats the same script of mixed statements with our formatter and with
# pg_format, runs interleaved (see ../harness.py), at 1,000 and 10,000 lines;
# pg_format is left out above 10,000 lines (it grows faster than linearly and
# takes minutes there). Our own growth is measured up to 100,000 lines.
# Every output of ours is checked to hold the input's tokens in order.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/format/bench_format"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 1000 10000 100000; do
  "$bin" --write "$n" "$work/s$n.sql"
done
for n in 1000 10000; do
  python3 "$here/../harness.py" --title "format $n lines" --pairs 5 --data-bytes "$(stat -c %s "$work/s$n.sql")" \
    --note "ours span: the formatting alone (in process); process: reading, formatting and writing the file" \
    --note "pg_format has no in-process figure: compare the process columns" \
    --case "ours:format_ms" "$bin $work/s$n.sql $work/o$n.sql" \
    --case "pg_format" "pg_format -o $work/p$n.sql $work/s$n.sql"
  python3 "$here/tokens.py" "$work/s$n.sql" "$work/o$n.sql" "  token check, ours"
  python3 "$here/tokens.py" "$work/s$n.sql" "$work/p$n.sql" "  token check, pg_format" || true
done
python3 "$here/../harness.py" --title "format growth with the length (ours only)" --pairs 5 \
  --note "ratio of 100,000 lines to 10,000 and to 1,000 lines: linear growth is 10 and 100" \
  --case "100000:format_ms" "$bin $work/s100000.sql $work/o100000.sql" \
  --case "10000:format_ms" "$bin $work/s10000.sql $work/o10000.sql" \
  --case "1000:format_ms" "$bin $work/s1000.sql $work/o1000.sql"
python3 "$here/tokens.py" "$work/s100000.sql" "$work/o100000.sql" "  token check, ours"
