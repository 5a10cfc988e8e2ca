#!/usr/bin/env bash
# Builds the project. Usage: scripts/build.sh [debug|release] [extra cmake args]
#   debug   (default) build/         tests, no optimisation
#   release           build-release/ the program and the benchmarks, optimised
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kind=${1:-debug}; shift || true
if [ "$kind" = release ]; then
  dir="$QX_ROOT/build-release"
  args=(-DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=ON)
else
  dir="$QX_ROOT/build"
  args=(-DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O0 -DQX_BUILD_TESTS=ON)
fi
cmake -S "$QX_ROOT" -B "$dir" -G Ninja "${args[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(qx_jobs)"
