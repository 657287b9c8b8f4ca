#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan) and runs each for
# a given time.
# Usage: scripts/fuzz.sh SECONDS [TARGET...]
#   SECONDS  run time per target
#   TARGET   fuzz_xml, fuzz_model, ... (default: every target under fuzz/)
# Environment: QUORVANE_FUZZ_BUILD (build folder, default build-fuzz),
#   QUORVANE_FUZZ_JOBS (targets run at the same time, default 1).
# New inputs go to <build>/fuzz-work/<target>/corpus, findings (crash-*,
# leak-*, timeout-*, oom-*) to <build>/fuzz-work/<target>/; the committed
# seeds in fuzz/corpus/ are only read. Fails when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
seconds=$1
shift

source scripts/packages.sh
quorvane_install_packages

build=${QUORVANE_FUZZ_BUILD:-build-fuzz}
jobs=${QUORVANE_FUZZ_JOBS:-1}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# Fully optimised, with full debug information: a long run wants every input
# it can get (the test command's replay builds quicker code in a folder of
# its own).
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_BUILD_FUZZERS=ON -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF \
  -DQUORVANE_FUZZ_FLAGS="-O2 -g" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen TZ=UTC LC_ALL=C.UTF-8
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Element and attribute names of the XML seeds, as a libFuzzer dictionary.
dictionary() {
  cat "fuzz/corpus/$1"/* 2>/dev/null | LC_ALL=C grep -aoE '</?[A-Za-z][A-Za-z0-9]*|[A-Za-z][A-Za-z0-9]*="' \
    | LC_ALL=C sort -u | sed 's/\\/\\\\/g; s/"/\\"/g; s/^/"/; s/$/"/' || true
}

run() {
  local target=$1 work="$build/fuzz-work/$1"
  mkdir -p "$work/corpus"
  local options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1
    -artifact_prefix="$work/")
  dictionary "$target" >"$work/dictionary"
  [ -s "$work/dictionary" ] && options+=(-dict="$work/dictionary")
  "$build/bin/$target" "${options[@]}" "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1
}

pids=() names=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  echo "fuzzing $target for ${seconds}s"
  run "$target" &
  pids+=($!) names+=("$target")
done

failed=0
for i in "${!pids[@]}"; do
  target=${names[$i]} work="$build/fuzz-work/${names[$i]}"
  if wait "${pids[$i]}"; then status=ok; else status=FOUND; failed=1; fi
  runs=$(grep -aoE 'stat::number_of_executed_units: *[0-9]+' "$work/log" | grep -oE '[0-9]+$' || true)
  cov=$(grep -aoE '^#[0-9]+.*cov: [0-9]+' "$work/log" | tail -1 | grep -oE 'cov: [0-9]+' || true)
  printf '%-24s %-6s runs %-10s %s\n' "$target" "$status" "${runs:-?}" "$cov"
  if [ "$status" != ok ]; then
    grep -aE '^==[0-9]+==ERROR|runtime error|fuzz check failed|SUMMARY' "$work/log" | head -5 || true
    ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* 2>/dev/null || true
  fi
done
exit $failed
