#!/usr/bin/env bash
# The fault campaign, bounded in time (about four minutes on two cores): the
# kill loop during saves, browser mode under slow clients and 200 connections,
# and the fuzz targets on the corpora kept in fuzz/corpus/. Usage:
#   tests/campaign/run.sh [path/to/calepa]
# CALEPA_CAMPAIGN_FUZZ_SECONDS sets each fuzz target's time (30 s); the
# CALEPA_CAMPAIGN_TOLERATE_* variables name the checks that are reported but
# not failed ("" makes every check fail the run).
set -euo pipefail
cd "$(dirname "$0")/../.."
binary=$(realpath "${1:-build/calepa}")
fuzz_seconds=${CALEPA_CAMPAIGN_FUZZ_SECONDS:-30}
status=0
began=$SECONDS

# Every check fails the run unless named in these variables.
python3 tests/campaign/kill_loop.py "$binary" --rounds 200 --seconds 150 \
  --tolerate "${CALEPA_CAMPAIGN_TOLERATE_KILL-}" || status=1
python3 tests/campaign/browser_load.py "$binary" --seconds 10 \
  --tolerate "${CALEPA_CAMPAIGN_TOLERATE_LOAD-}" || status=1

# The fuzz targets need clang with its libFuzzer runtime (scripts/setup).
if command -v clang++ >/dev/null &&
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long){return 0;}' |
  clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  cmake -S . -B build-fuzz -G Ninja -DCALEPA_FUZZ=ON -DCALEPA_HOST=OFF -DCALEPA_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
  cmake --build build-fuzz --target json_fuzz document_fuzz -j"$(nproc)" >/dev/null
  total=0
  for target in json_fuzz document_fuzz; do
    work=$(mktemp -d)
    # New inputs go to a scratch folder; the kept corpus is only read.
    if ! build-fuzz/fuzz/$target -max_total_time="$fuzz_seconds" -print_final_stats=1 \
      -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/" "$work" "fuzz/corpus/$target" \
      >"$work.log" 2>&1; then
      echo "fuzz: FAILED: $target found a crash:"
      tail -n 30 "$work.log"
      cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* . 2>/dev/null || true
      status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work.log" | tail -n 1)
    echo "fuzz: $target ran ${runs:-0} inputs in $fuzz_seconds s"
    total=$((total + ${runs:-0}))
    rm -rf "$work" "$work.log"
  done
  echo "fuzz: $total inputs in all"
else
  echo "fuzz: SKIPPED: clang with libFuzzer is not installed (scripts/setup installs it)"
fi
echo "campaign: $((SECONDS - began)) s"
exit $status
