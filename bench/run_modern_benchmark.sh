#!/usr/bin/env bash
# Times the modern reader on a generated AC1015 drawing (--reader modern) against the classic
# conversion of the same entities in R12 layout, and writes the section "Modern reader" of
# bench/RESULTS.md (the other sections stay as they are). Run on demand, on a quiet machine:
#   bench/run_modern_benchmark.sh [SIZE_IN_MB]      (default 100)
# Targets: modern <= 2 x classic in time; modern peak RSS <= 8 MB + the block definitions.
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-100}"
runs=5

# PLENVO_BENCH_BUILD names a tree already built (its build type goes into the results).
tree=${PLENVO_BENCH_BUILD:-build-bench}
[ -n "${PLENVO_BENCH_BUILD:-}" ] || scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DPLENVO_BUILD_TESTS=OFF
bin=$tree/bin
build_type=$(grep -m1 '^CMAKE_BUILD_TYPE:' "$tree/CMakeCache.txt" | cut -d= -f2)
data=${PLENVO_BENCH_DATA:-build-bench/data}
mkdir -p "$data"
modern="$data/modern-$size.dxf"
r12="$data/modern-as-r12-$size.dxf"
[ -f "$modern" ] || "$bin/plenvo-generate-drawing" "$size" "$modern" 20261213 modern
[ -f "$r12" ] || "$bin/plenvo-generate-drawing" "$size" "$r12" 20261213 modern-as-r12

# Both conversions must write the same number of records, or the comparison means nothing.
count() { "$bin/plenvo-convert" --settings examples/plenvo.ini --quiet "$@" | wc -l; }
modern_records=$(count --reader modern "$modern")
classic_records=$(count --reader classic "$r12")

# One run: prints "microseconds peak_kb".
rss_file=$(mktemp)
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$rss_file" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(tail -n 1 "$rss_file")"
}
results=$(mktemp)
for ((run = 1; run <= runs; run++)); do
  echo "modern $(measure "$bin/plenvo-convert" --settings examples/plenvo.ini --quiet --reader modern --output /dev/null "$modern")" >>"$results"
  echo "classic $(measure "$bin/plenvo-convert" --settings examples/plenvo.ini --quiet --reader classic --output /dev/null "$r12")" >>"$results"
done
stat() {  # program -> "median_s min_s max_s peak_mb"
  awk -v p="$1" '$1 == p { print $2, $3 }' "$results" | sort -n |
    awk '{ t[NR] = $1; if ($2 > r) r = $2 } END { printf "%.3f %.3f %.3f %.1f\n", t[int((NR + 1) / 2)] / 1e6, t[1] / 1e6, t[NR] / 1e6, r / 1024 }'
}
read -r m_med m_min m_max m_rss <<<"$(stat modern)"
read -r c_med c_min c_max c_rss <<<"$(stat classic)"
blocks_kb=$(awk '/^BLOCKS\r?$/ { on = 1 } on { n += length($0) + 2 } on && /^ENDSEC\r?$/ { exit } END { printf "%.1f", n / 1024 }' "$modern")

section=$(mktemp)
{
  echo "## Modern reader"
  echo
  echo "Written by \`bench/run_modern_benchmark.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'); medians of $runs runs, the two"
  echo "conversions alternating; peak RSS the largest of the runs (\`/usr/bin/time\` %M). $build_type build."
  echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores; load average at the end:"
  echo "$(cut -d' ' -f1-3 /proc/loadavg) (the machine is shared: treat single numbers with care)."
  echo
  echo "The drawing: \`plenvo-generate-drawing $size OUT 20261213 modern\` (AC1015: handles, owners, subclass markers;"
  echo "LINE, ARC, CIRCLE, TEXT, LWPOLYLINE, INSERT of three blocks) and the same entities in R12 layout"
  echo "(\`modern-as-r12\`: polyline segments as LINEs, INSERTs drawn out). Block definitions: $blocks_kb KB."
  echo
  echo "| Conversion | File | Records | Median s | Min s | Max s | Peak RSS MB |"
  echo "|---|---|---|---|---|---|---|"
  echo "| --reader modern | $(du -m "$modern" | cut -f1) MB AC1015 | $modern_records | $m_med | $m_min | $m_max | $m_rss |"
  echo "| --reader classic | $(du -m "$r12" | cut -f1) MB R12 | $classic_records | $c_med | $c_min | $c_max | $c_rss |"
  echo
  awk -v m="$m_med" -v c="$c_med" -v r="$m_rss" \
    'BEGIN { printf "Modern / classic time: %.2f (target <= 2). Modern peak RSS: %.1f MB (target <= 8 MB + block definitions).\n", m / c, r }'
} >"$section"
# Replace the section if it is there, else append it.
if grep -q '^## Modern reader' bench/RESULTS.md 2>/dev/null; then
  awk -v file="$section" '
    /^## Modern reader/ { while ((getline line < file) > 0) print line; skip = 1; next }
    skip && /^## / { skip = 0 }
    !skip' bench/RESULTS.md >bench/RESULTS.md.new
  mv bench/RESULTS.md.new bench/RESULTS.md
else
  { echo; cat "$section"; } >>bench/RESULTS.md
fi
rm -f "$results" "$rss_file" "$section"
sed -n '/^## Modern reader/,$p' bench/RESULTS.md
