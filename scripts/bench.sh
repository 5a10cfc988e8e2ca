#!/usr/bin/env bash
# Builds optimised and runs the benchmarks against a throwaway server.
#   scripts/bench.sh            every benchmark
#   scripts/bench.sh fetch ...  the named ones (folders of bench/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$QX_ROOT/scripts/deps.sh"
[ -n "${QX_SKIP_BUILD:-}" ] || "$QX_ROOT/scripts/build.sh" release
export QX_BUILD_DIR="$QX_ROOT/build-release"

sandbox=$(mktemp -d /tmp/qx-pgbench-XXXXXX)
cleanup() { "$QX_ROOT/scripts/pgsandbox.sh" stop "$sandbox"; rm -rf "$sandbox"; }
trap cleanup EXIT
envfile=$("$QX_ROOT/scripts/pgsandbox.sh" start "$sandbox")
set -a; source "$envfile"; set +a

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for d in "$QX_ROOT"/bench/*/; do [ -f "$d/run.sh" ] && names+=("$(basename "$d")"); done
fi
for n in "${names[@]}"; do
  echo "== $n"
  bash "$QX_ROOT/bench/$n/run.sh"
done
