#!/usr/bin/env bash
# Replace All over 50,000 lines (100,000 occurrences) in the editor, against
# one plain pass over the same text in memory (QString::replace), with and
# without match case. Runs interleaved (see ../harness.py); each run checks
# that its result equals the plain pass's.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/replace/bench_replace"
for mode in case nocase; do
  python3 "$here/../harness.py" --title "Replace All, 100,000 occurrences ($mode)" --pairs 5 \
    --note "span: the replacement alone (ours: in the editor, one undo step; plain: QString::replace in memory)" \
    --case "ours:replace_ms" "$bin ours 50000 $mode" \
    --case "plain:replace_ms" "$bin plain 50000 $mode"
done
