#!/usr/bin/env bash
# Builds the project. Usage: scripts/build.sh [debug|program|release] [extra cmake args]
#   debug   (default) build/         tests, no optimisation
#   program           build-release/ the program alone, optimised (scripts/run.sh)
#   release           build-release/ the program and the benchmarks, optimised
#   sanitize          build-asan/    tests under AddressSanitizer (leak checks
#                                    included) and UndefinedBehaviorSanitizer;
#                                    the benchmarks are compiled too (not run),
#                                    so a change that breaks one shows in CI
# It counts the steps as they end ("[step n of N]").
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kind=${1:-debug}; shift || true
targets=()
if [ "$kind" = program ]; then
  # The benchmarks are left out: they are a good part of the release tree
  # and only scripts/bench.sh needs them.
  dir="$QX_ROOT/build-release"
  args=(-DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF)
  targets=(--target quillon)
elif [ "$kind" = release ]; then
  dir="$QX_ROOT/build-release"
  args=(-DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=ON)
elif [ "$kind" = sanitize ]; then
  # Every finding is fatal (-fno-sanitize-recover); a little optimisation
  # keeps the instrumented tests fast, the frame pointers and line tables keep
  # the reports readable.
  dir="$QX_ROOT/build-asan"
  san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  args=(-DCMAKE_BUILD_TYPE= "-DCMAKE_CXX_FLAGS=-O1 -g1 $san" "-DCMAKE_C_FLAGS=-O1 -g1 $san"
        "-DCMAKE_EXE_LINKER_FLAGS=$san" "-DCMAKE_SHARED_LINKER_FLAGS=$san" -DQX_BUILD_TESTS=ON
        -DQX_BUILD_BENCH=ON)
else
  dir="$QX_ROOT/build"
  args=(-DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O0 -DQX_BUILD_TESTS=ON)
fi
cmake -S "$QX_ROOT" -B "$dir" -G Ninja "${args[@]}" "$@" >/dev/null
# Every step is counted as it ends, against the number still to do.
echo "Building $kind in $dir (the compiler cache ${CCACHE_DIR:-~/.cache/ccache} serves every build command)"
NINJA_STATUS="[step %f of %t] " cmake --build "$dir" -j "$(qx_jobs)" "${targets[@]}"
