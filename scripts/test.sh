#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL 15 server
# and runs every test. Extra arguments go to ctest (e.g. -L unit, -R tst_pg).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$QX_ROOT"

"$QX_ROOT/scripts/deps.sh"

t0=$(date +%s)
"$QX_ROOT/scripts/build.sh" debug
t1=$(date +%s)
echo "build: $((t1 - t0)) s"

sandbox=$(mktemp -d /tmp/qx-pgtest-XXXXXX)
cleanup() { "$QX_ROOT/scripts/pgsandbox.sh" stop "$sandbox"; rm -rf "$sandbox"; }
trap cleanup EXIT
envfile=$("$QX_ROOT/scripts/pgsandbox.sh" start "$sandbox")
set -a; source "$envfile"; set +a
export QX_TEST_PGHOST=$QX_PGHOST QX_TEST_PGPORT=$QX_PGPORT QX_TEST_PGUSER=$QX_PGUSER QX_TEST_PGPASSWORD=$QX_PGPASSWORD

t2=$(date +%s)
status=0
ctest --test-dir "$QX_ROOT/build" --output-on-failure -j "$(qx_jobs)" "$@" || status=$?
t3=$(date +%s)
echo "build: $((t1 - t0)) s, tests: $((t3 - t2)) s"
exit $status
