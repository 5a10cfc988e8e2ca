#!/usr/bin/env bash
# The SQL editor loading a script of 100,000 lines (and 10,000), shown
# offscreen, until the whole text is coloured and the first screen painted:
# the program's editor (its settings and the reserved words its colouring
# and completion use) against a bare QScintilla editor with the same SQL
# lexer; runs interleaved (see ../harness.py). The completion's names of
# schemas, tables and columns come from the session when first asked for and
# are not part of the load.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$QX_BUILD_DIR/bench/editor/bench_editor"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$work/run"
for n in 10000 100000; do
  python3 "$here/../harness.py" --title "SQL editor: a script of $n lines loaded, coloured and painted" --pairs 5 \
    --data-key text_bytes \
    --note "span: from setting the text until the whole text is coloured and the first screen painted" \
    --note "bare = QScintilla with the same SQL lexer and nothing else; process: whole processes" \
    --case "ours:wall_ms" "$bin ours $n" \
    --case "bare:wall_ms" "$bin bare $n"
done
