#!/usr/bin/env bash
# The reference of the comparison: the schema dumped from both databases
# (pg_dump --schema-only), the two dumps compared by diff. Prints the number
# of differing lines as changed_lines=<n>.
#   reference.sh DB1 DB2 SCHEMA WORKDIR
set -euo pipefail
pg_dump --schema-only -n "$3" -f "$4/one.sql" "$1"
pg_dump --schema-only -n "$3" -f "$4/two.sql" "$2"
# diff exits 1 when the files differ: that is its answer, not a failure
status=0
diff "$4/one.sql" "$4/two.sql" >"$4/diff.txt" || status=$?
[ "$status" -le 1 ] || exit "$status"
echo "changed_lines=$(grep -c '^[<>]' "$4/diff.txt" || true)"
