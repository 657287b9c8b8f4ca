#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
quorvane_install_packages

build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)"

# Tests run offscreen with a pinned locale and time zone; a test that needs
# daylight saving sets its own zone.
root=$PWD
cd "$build"
TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600

# The fuzz targets, built with clang under ASan and UBSan in a build folder of
# their own, each run once over its seed corpus (scripts/fuzz.sh fuzzes).
cd "$root"
fuzz="$build-fuzz"
# -O1 with line tables: a quick build whose reports still name file and line.
CC=clang-14 CXX=clang++-14 cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_BUILD_FUZZERS=ON -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF \
  -DQUORVANE_FUZZ_FLAGS="-O1 -gline-tables-only"
cmake --build "$fuzz" --parallel "$(nproc)" --target quorvane_fuzzers
cd "$fuzz"
TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L fuzz
