#!/usr/bin/env bash
# Installs what is missing, builds and runs the program.
# Usage: scripts/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
quorvane_install_packages

build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" --target quorvane

# The program reads its deployment values from quorvane.conf beside itself;
# start from the sample when there is none yet.
if [ ! -f "$build/bin/quorvane.conf" ]; then
  cp config/quorvane.conf.sample "$build/bin/quorvane.conf"
fi
exec "$build/bin/quorvane"
