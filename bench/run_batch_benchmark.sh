#!/usr/bin/env bash
# Times plenvo-convert over a batch of 200 generated 1 MB drawings with -j 1 and with -j = the
# number of cores (and once more with previews), alternating the settings run by run, and
# writes the speed-up into the "Batch" section of bench/RESULTS.md. Run on demand, on a quiet
# machine; run_benchmarks.sh calls it after its own measurements.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${PLENVO_BATCH_COUNT:-200}
runs=${PLENVO_BATCH_RUNS:-3}
cores=$(nproc)

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPLENVO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$cores" --target plenvo-convert plenvo-generate-drawing >/dev/null
bin=build-bench/bin
data=${PLENVO_BENCH_DATA:-build-bench/data}/batch-$count
mkdir -p "$data"
for ((i = 0; i < count; i++)); do
  file=$(printf '%s/drawing-%03d.dxf' "$data" "$i")
  [ -f "$file" ] || "$bin/plenvo-generate-drawing" 1 "$file" $((1000 + i))
done
bytes=$(cat "$data"/*.dxf | wc -c)

out=$(mktemp -d)
results=$(mktemp)
rss_file=$(mktemp)
trap 'rm -rf "$out" "$results" "$rss_file"' EXIT
# One batch: prints "microseconds peak_kb cpu_seconds".
measure() {
  local start end
  rm -rf "$out"/*
  start=$(date +%s%N)
  /usr/bin/time -f "%M %U %S" -o "$rss_file" "$bin/plenvo-convert" --settings examples/plenvo.ini \
    --output-dir "$out" "$@" "$data" 2>/dev/null
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(tail -n 1 "$rss_file" | awk '{ print $1, $2 + $3 }')"
}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((run = 1; run <= runs; run++)); do
  echo "j1 $(measure -j 1)" >>"$results"
  echo "jN $(measure -j "$cores")" >>"$results"
  echo "jNsvg $(measure -j "$cores" --svg)" >>"$results"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
seconds() { awk -v k="$1" '$1 == k { print $2 }' "$results" | median; }
peak() { awk -v k="$1" '$1 == k { print $3 }' "$results" | sort -n | tail -n 1; }
cpu() { awk -v k="$1" '$1 == k { print $4 }' "$results" | median; }
t1=$(seconds j1)
tn=$(seconds jN)
ts=$(seconds jNsvg)

section=$(mktemp)
{
  echo "## Batch: $count drawings of 1 MB"
  echo
  echo "Written by \`bench/run_batch_benchmark.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'): one"
  echo "\`plenvo-convert --output-dir\` over $count generated drawings ($((bytes / 1024 / 1024)) MB in all), medians of"
  echo "$runs runs per setting, the settings alternating run by run; peak RSS is the largest of the runs."
  echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $cores cores, shared with other"
  echo "work (load average $load_before before, $load_after after)."
  echo
  echo "| Setting | Median s | CPU s (user + sys, median) | Peak RSS MB | Speed-up over -j 1 |"
  echo "|---|---|---|---|---|"
  for key in j1 jN jNsvg; do
    case $key in
      j1) name="-j 1"; t=$t1 ;;
      jN) name="-j $cores"; t=$tn ;;
      jNsvg) name="-j $cores --svg (a preview beside each)"; t=$ts ;;
    esac
    awk -v n="$name" -v t="$t" -v b="$t1" -v r="$(peak $key)" -v c="$(cpu $key)" \
      'BEGIN { printf "| %s | %.3f | %.2f | %.1f | %.2f |\n", n, t / 1e6, c, r / 1024, b / t }'
  done
} >"$section"

# Replace the section, keeping the rest of the results.
if [ -f bench/RESULTS.md ]; then
  awk -v new="$section" '
    /^## Batch: / { skipping = 1; while ((getline line < new) > 0) print line; print ""; next }
    skipping && /^## / { skipping = 0 }
    !skipping { print }
    END { }' bench/RESULTS.md >"$section.all"
  if ! grep -q '^## Batch: ' bench/RESULTS.md; then
    { cat bench/RESULTS.md; echo; cat "$section"; } >"$section.all"
  fi
  mv "$section.all" bench/RESULTS.md
else
  cp "$section" bench/RESULTS.md
fi
rm -f "$section"
cat bench/RESULTS.md | sed -n '/^## Batch: /,$p'
