#!/usr/bin/env bash
# Measures plenvo-convert against the floor (wc -l over the file twice) and a peer parser
# (dxflib), on generated 10 MB and 100 MB drawings (and 1 GB with --with-1gb), alternating the
# programs run by run, and writes bench/RESULTS.md. Run on demand, on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
sizes=(10 100)
if [ "${1:-}" = "--with-1gb" ]; then sizes+=(1000); fi

scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DPLENVO_BUILD_TESTS=OFF
bin=build-bench/bin
data=${PLENVO_BENCH_DATA:-build-bench/data}
mkdir -p "$data"
for size in "${sizes[@]}"; do
  [ -f "$data/drawing-$size.dxf" ] || "$bin/plenvo-generate-drawing" "$size" "$data/drawing-$size.dxf"
done

# The same program built a second time, guided by a profile of one conversion of the 10 MB
# drawing (same generator, other contents than the larger ones).
pgo=build-bench-pgo
rm -rf "$pgo/profile"
cmake -S . -B "$pgo" -DCMAKE_BUILD_TYPE=Release -DPLENVO_BUILD_TESTS=OFF -DPLENVO_PROFILE=generate \
  >/dev/null
cmake --build "$pgo" -j "$(nproc)" --target plenvo-convert
"$pgo/bin/plenvo-convert" --settings examples/plenvo.ini --output /dev/null "$data/drawing-10.dxf"
cmake -S . -B "$pgo" -DPLENVO_PROFILE=use >/dev/null
cmake --build "$pgo" -j "$(nproc)" --target plenvo-convert
# Built differently, converting the same: the records must not differ by a byte.
for size in "${sizes[@]}"; do
  cmp <("$bin/plenvo-convert" --settings examples/plenvo.ini "$data/drawing-$size.dxf") \
    <("$pgo/bin/plenvo-convert" --settings examples/plenvo.ini "$data/drawing-$size.dxf") ||
    { echo "the profile-guided build writes other records" >&2; exit 1; }
done

# One run: prints "seconds peak_kb".
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$rss_file" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(tail -n 1 "$rss_file")"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

results=$(mktemp)
rss_file=$(mktemp)
for size in "${sizes[@]}"; do
  file="$data/drawing-$size.dxf"
  for ((run = 1; run <= runs; run++)); do
    for program in plenvo plenvo-pgo wc dxflib; do
      case $program in
        plenvo) line=$(measure "$bin/plenvo-convert" --settings examples/plenvo.ini --output /dev/null "$file") ;;
        plenvo-pgo) line=$(measure "$pgo/bin/plenvo-convert" --settings examples/plenvo.ini --output /dev/null "$file") ;;
        wc) line=$(measure wc -l "$file" "$file") ;;
        dxflib) line=$(measure "$bin/plenvo-bench-dxflib" "$file") ;;
      esac
      echo "$size $program $line" >>"$results"
    done
  done
done

row() {  # size program -> "median_s min_s max_s peak_mb"
  awk -v s="$1" -v p="$2" '$1 == s && $2 == p { print $3, $4 }' "$results" >"$results.sel"
  local med min max rss
  med=$(cut -d' ' -f1 "$results.sel" | median)
  min=$(cut -d' ' -f1 "$results.sel" | sort -n | head -n 1)
  max=$(cut -d' ' -f1 "$results.sel" | sort -n | tail -n 1)
  rss=$(cut -d' ' -f2 "$results.sel" | sort -n | tail -n 1)
  awk -v a="$med" -v b="$min" -v c="$max" -v r="$rss" \
    'BEGIN { printf "%.3f %.3f %.3f %.1f\n", a / 1e6, b / 1e6, c / 1e6, r / 1024 }'
}

{
  echo "# Benchmark results"
  echo
  echo "Written by \`bench/run_benchmarks.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'). Medians of $runs runs per program,"
  echo "the programs alternating run by run; peak RSS is the largest of the runs (\`/usr/bin/time\` %M)."
  echo
  echo "## Machine"
  echo
  echo "- CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores"
  echo "- Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "- Kernel: $(uname -r); compiler: $(g++ --version | head -n 1)"
  echo "- dxflib: $(dpkg-query -W -f='${Version}' libdxflib-dev 2>/dev/null || echo unknown); wc: $(wc --version | head -n 1)"
  echo
  echo "## Whole runs"
  echo
  echo "| Drawing | Program | Median s | Min s | Max s | Peak RSS MB |"
  echo "|---|---|---|---|---|---|"
  for size in "${sizes[@]}"; do
    lines=$(wc -l <"$data/drawing-$size.dxf")
    for program in plenvo plenvo-pgo wc dxflib; do
      read -r med min max rss <<<"$(row "$size" "$program")"
      case $program in
        plenvo) name="plenvo-convert (count pass + conversion + records)" ;;
        plenvo-pgo) name="the same, profile-guided build" ;;
        wc) name="wc -l, twice over the file" ;;
        dxflib) name="dxflib DL_Dxf::in, parse and count only" ;;
      esac
      echo "| $size MB ($lines lines) | $name | $med | $min | $max | $rss |"
    done
  done
  echo
  echo "## Ratios (medians of this run)"
  echo
  echo "| Drawing | Build | dxflib / plenvo-convert (target ≥ 10) | plenvo-convert / wc -l ×2 (stretch ≤ 4) |"
  echo "|---|---|---|---|"
  for size in "${sizes[@]}"; do
    w=$(row "$size" wc | cut -d' ' -f1)
    d=$(row "$size" dxflib | cut -d' ' -f1)
    for program in plenvo plenvo-pgo; do
      p=$(row "$size" "$program" | cut -d' ' -f1)
      build=Release
      [ "$program" = plenvo ] || build="Release, profile-guided"
      awk -v s="$size" -v b="$build" -v p="$p" -v w="$w" -v d="$d" \
        'BEGIN { printf "| %s MB | %s | %.1f | %.1f |\n", s, b, d / p, p / w }'
    done
  done
  if [ -x "$bin/plenvo-micro-benchmarks" ]; then
    echo
    echo "## Micro-benchmarks"
    echo
    echo '```'
    "$bin/plenvo-micro-benchmarks" --benchmark_min_time=0.2 2>/dev/null | grep -E '^(BM_|Benchmark|-)'
    echo '```'
  fi
} >bench/RESULTS.md
rm -f "$results" "$results.sel" "$rss_file"
cat bench/RESULTS.md
# The batch of many small drawings, appended as its own section.
bench/run_batch_benchmark.sh
