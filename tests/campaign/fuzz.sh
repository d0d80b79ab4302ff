#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ and runs each one in turn for the
# given time on its corpus in fuzz/corpus/. Prints how many inputs each target
# ran and the total, writes them to build-fuzz/fuzz-stats.txt and adds them to
# build-fuzz/fuzz-history.tsv (date, target, seconds, inputs), whose total is
# printed too. Usage:
#   tests/campaign/fuzz.sh [SECONDS] [--grow] [TARGET...]
# SECONDS is each target's time (30). With --grow, the inputs that reach code
# edges the corpus did not are merged into fuzz/corpus/TARGET; otherwise the
# kept corpus is only read. Exits 1 when a target crashes (its input is copied to
# the current folder), 2 when clang with libFuzzer is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=30
grow=0
targets=()
for word in "$@"; do
  case "$word" in
    --grow) grow=1 ;;
    [0-9]*) seconds=$word ;;
    *) targets+=("$word") ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(json_fuzz document_fuzz router_fuzz ofx_fuzz qif_fuzz csv_fuzz camt_fuzz)

# The largest input each target makes. Longer inputs only run slower: JSON's
# grammar is reached by short texts (the 32 kB sample is cut when read), and
# requests are short; documents keep the size of the largest fixture (8.5 kB),
# which reaches far more of the document code than short ones do.
# The bank files' fixtures are under 4 kB; their readers' states are reached
# by short texts.
declare -A max_len=([json_fuzz]=4096 [document_fuzz]=8704 [router_fuzz]=2048 [ofx_fuzz]=4096
  [qif_fuzz]=2048 [csv_fuzz]=4096 [camt_fuzz]=4096)
# The router's target keeps its store from one input to the next (its undo
# history grows), so libFuzzer's leak check after each input would scan the
# whole heap every time: leaks are looked for once, at the end, instead.
declare -A options=([router_fuzz]="-detect_leaks=0")

if ! command -v clang++ >/dev/null ||
  ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long){return 0;}' |
  clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz: SKIPPED: clang with libFuzzer is not installed (scripts/setup installs it)"
  exit 2
fi
# -O1 with line tables only: the stacks of a crash keep their lines, and the
# build takes far less time than at -O2 with full debugging information.
cmake -S . -B build-fuzz -G Ninja -DCALEPA_FUZZ=ON -DCALEPA_HOST=OFF -DCALEPA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
if ! cmake --build build-fuzz --target "${targets[@]}" -j"$(nproc)" >build-fuzz/build.log 2>&1; then
  echo "fuzz: FAILED: the targets do not build:"
  grep -m 20 -A 5 "error" build-fuzz/build.log || tail -n 30 build-fuzz/build.log
  exit 1
fi

status=0
total=0
stats=build-fuzz/fuzz-stats.txt
: >"$stats"
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  mkdir -p "fuzz/corpus/$target"
  # New inputs go to a scratch folder, listed first.
  if ! build-fuzz/fuzz/$target -max_total_time="$seconds" -print_final_stats=1 \
    -max_len="${max_len[$target]:-4096}" ${options[$target]:-} -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" "$work" "fuzz/corpus/$target" >"$work.log" 2>&1; then
    echo "fuzz: FAILED: $target found a crash:"
    tail -n 30 "$work.log"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* . 2>/dev/null || true
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work.log" | tail -n 1)
  runs=${runs:-0}
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work.log" | tail -n 1)
  echo "fuzz: $target ran $runs inputs in $seconds s (${rate:-0} per second)" | tee -a "$stats"
  printf '%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$target" "$seconds" "$runs" \
    >>build-fuzz/fuzz-history.tsv
  total=$((total + runs))
  if [ "$grow" = 1 ] && [ "$status" = 0 ]; then
    # Only inputs that reach new edges are kept (not new hit counts of known
    # ones), so that the corpus stays small.
    build-fuzz/fuzz/$target -merge=1 -use_counters=0 -max_len="${max_len[$target]:-4096}" \
      ${options[$target]:-} "fuzz/corpus/$target" "$work" >"$work.merge.log" 2>&1 ||
      { echo "fuzz: the merge of $target failed:"; tail -n 5 "$work.merge.log"; }
    rm -f "$work.merge.log"
  fi
  rm -rf "$work" "$work.log"
done
echo "fuzz: $total inputs in all" | tee -a "$stats"
history_total=$(awk -F'\t' '{ s += $4 } END { print s + 0 }' build-fuzz/fuzz-history.tsv)
echo "fuzz: $history_total inputs since build-fuzz/fuzz-history.tsv began" | tee -a "$stats"
exit $status
