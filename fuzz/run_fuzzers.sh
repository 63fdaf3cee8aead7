#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs them side by side:
#   fuzz/run_fuzzers.sh [SECONDS]      (default 3600)
# New inputs go to build-fuzz/work/TARGET, crashes to build-fuzz/findings; merge the first into
# fuzz/corpus/TARGET (-merge=1) and copy every crash there as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-3600}"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DPLENVO_FUZZ=ON -DPLENVO_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
mkdir -p build-fuzz/findings
# The targets as fuzz/CMakeLists.txt lists them.
mapfile -t targets <build-fuzz/fuzz/targets.txt
pids=()
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/work/$target"
  max_len=4096
  case "$target" in conversion | modern_reader) max_len=65536 ;; esac
  nice -n 19 "build-fuzz/bin/plenvo_fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=10 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
    "build-fuzz/work/$target" "fuzz/corpus/$target" >"build-fuzz/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for target in "${targets[@]}"; do
  echo "== $target"
  grep -E '^stat::|DONE' "build-fuzz/$target.log" || true
done
ls build-fuzz/findings
exit "$status"
