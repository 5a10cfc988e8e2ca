#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL server
# (the system's 15) and runs every test, then the window tests (label gui) a
# second time at another font DPI. Extra arguments go to ctest, both times
# (e.g. -L unit, -R tst_pg).
#   scripts/test.sh --sanitize [ctest args]
#   QX_SKIP_BUILD=1 scripts/test.sh -R tst_x   runs without building
#   QX_PG_VERSION=17 scripts/test.sh -L db      runs against PostgreSQL 17:
#     the server build scripts/pgserver.sh installs once (10 to 18, 15 is
#     the system's own); the client tools stay the system's 15
#   QX_DPI_PASS=0 scripts/test.sh ...           leaves out the second pass
# builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ instead and runs them with leak checks: any finding (a memory
# error, a leak, undefined behaviour) fails its test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$QX_ROOT"

kind=debug
builddir="$QX_ROOT/build"
if [ "${1:-}" = --sanitize ]; then
  shift
  kind=sanitize
  builddir="$QX_ROOT/build-asan"
  # strndup is not checked: with strict string checks the sanitizer wants
  # its argument terminated, but strndup may be given a buffer that is not
  # (libxkbcommon-x11 does so under Qt's xcb platform, in the tests that
  # start a child on a real X server): a report in a system library's
  # correct code, not ours.
  # Leaks are looked for at every test's exit. The suppressions file names
  # only leaks inside system libraries, each with its reason.
  export ASAN_OPTIONS=detect_leaks=1:intercept_strndup=0:halt_on_error=1:abort_on_error=0:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS="suppressions=$QX_ROOT/tests/sanitizer/lsan.supp:print_suppressions=0"
fi

# Another server version: its build fetched (once) and checked, its bin
# folder the sandbox's PG_BIN, seen by the tests too (the sandbox test starts
# servers of its own). npm comes from scripts/deps.sh, run here even without
# a build since it is needed now.
if [ -n "${QX_PG_VERSION:-}" ] && [ "$QX_PG_VERSION" != 15 ]; then
  "$QX_ROOT/scripts/deps.sh"
  PG_BIN=$("$QX_ROOT/scripts/pgserver.sh" "$QX_PG_VERSION")
  export PG_BIN PG_CLIENT_BIN
  echo "server: $("$PG_BIN/postgres" --version), client tools: $("$PG_CLIENT_BIN/pg_dump" --version)"
fi
t0=$(date +%s)
# QX_SKIP_BUILD=1 runs the tests of the tree as it stands: for a developer
# who has just rebuilt the few targets they changed.
if [ "${QX_SKIP_BUILD:-0}" != 1 ]; then
  "$QX_ROOT/scripts/deps.sh"
  # Compiler warnings are errors here, as in CI (which runs this script);
  # QX_WERROR=OFF in the environment makes them warnings again.
  "$QX_ROOT/scripts/build.sh" "$kind" "-DQX_WERROR=${QX_WERROR:-ON}"
  # Every header of src/ compiled on its own, without the precompiled header.
  cmake --build "$builddir" -j "$(qx_jobs)" --target qx_headercheck
fi
t1=$(date +%s)
echo "build: $((t1 - t0)) s"

sandbox=$(mktemp -d /tmp/qx-pgtest-XXXXXX)
keyring_pids=()
cleanup() {
  for pid in "${keyring_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$QX_ROOT/scripts/pgsandbox.sh" stop "$sandbox"; rm -rf "$sandbox"
}
trap cleanup EXIT
envfile=$("$QX_ROOT/scripts/pgsandbox.sh" start "$sandbox")
set -a; source "$envfile"; set +a
export QX_TEST_PGHOST=$QX_PGHOST QX_TEST_PGPORT=$QX_PGPORT QX_TEST_PGUSER=$QX_PGUSER QX_TEST_PGPASSWORD=$QX_PGPASSWORD

# A private D-Bus session with a real Secret Service for the keyring test:
# gnome-keyring-daemon with its own throwaway home, its login keyring created
# and unlocked with a throwaway password. Only the keyring test joins it
# (through QX_TEST_KEYRING_BUS); every other test runs as before, and the test
# fails when the session could not be started.
start_keyring() {
  local dir="$sandbox/keyring"
  mkdir -p "$dir/home" "$dir/run" && chmod 700 "$dir/home" "$dir/run"
  dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
    3>"$dir/address" 4>"$dir/bus.pid" || return 1
  keyring_pids+=("$(cat "$dir/bus.pid")")
  local bus; bus=$(head -n 1 "$dir/address")
  env HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share" XDG_RUNTIME_DIR="$dir/run" \
    DBUS_SESSION_BUS_ADDRESS="$bus" \
    gnome-keyring-daemon --foreground --unlock --components=secrets \
    <<<"throwaway-$RANDOM$RANDOM" >"$dir/daemon.log" 2>&1 &
  keyring_pids+=("$!")
  for _ in $(seq 1 100); do
    if DBUS_SESSION_BUS_ADDRESS="$bus" dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
         org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
      export QX_TEST_KEYRING_BUS="$bus"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
start_keyring || echo "warning: no keyring service for the tests (see $sandbox/keyring); the keyring test will fail" >&2

t2=$(date +%s)
status=0
ctest --test-dir "$builddir" --output-on-failure -j "$(qx_jobs)" "$@" || status=$?
t3=$(date +%s)
# What each failed test said when it failed, gathered at the end of the run:
# the output of a failed test can be long (platform warnings), and a reader
# of only the run's last lines must still see the failures.
failures() {
  local log="$builddir/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3; next }
       /^(FAIL!|QFATAL|XPASS)|^   Loc:|^   Actual|^   Expected|Sanitizer|^SUMMARY|runtime error|Received signal|has waited in an event loop/ { print name ": " $0; next }
       /^Test Failed/ { print name ": " $0 }' "$log" | head -n 60
}
summary=""
if [ "$status" != 0 ]; then summary="$(failures)"; fi

# The window tests (label gui) once more with larger letters, as another
# machine's fonts or screen would give them: taller rows, wider captions. A
# test that passes only at the row height of the machine it was written on
# (a click at a row it did not scroll to, a list that holds so many rows)
# fails here, on any machine. Same selection as above, gui tests only.
# QX_DPI_PASS=0 leaves this pass out (CI's runs against other server
# versions: the letter size does not depend on the server).
gui_dpi=120
dpi_status=0
if [ "${QX_DPI_PASS:-1}" != 0 ]; then
  echo "gui tests again at font DPI $gui_dpi"
  QT_FONT_DPI=$gui_dpi ctest --test-dir "$builddir" --output-on-failure -j "$(qx_jobs)" "$@" -L gui || dpi_status=$?
fi
t4=$(date +%s)
if [ -n "$summary" ]; then printf 'what the failed tests said:\n%s\n' "$summary"; fi
if [ "$dpi_status" != 0 ]; then
  status=$dpi_status
  printf 'what the failed tests said at font DPI %s:\n%s\n' "$gui_dpi" "$(failures)"
fi
echo "build: $((t1 - t0)) s, tests: $((t3 - t2)) s, gui tests at font DPI $gui_dpi: $((t4 - t3)) s"
exit $status
