#!/usr/bin/env bash
# The fault campaign, bounded in time (about eleven minutes on two cores): the
# kill loop during saves (to a linked file, then to the local store), kills
# during the other file actions (tests/campaign/kill_actions.py), browser
# mode under slow clients and 200 connections, and the fuzz targets on the
# corpora kept in fuzz/corpus/ (tests/campaign/fuzz.sh; their counts of inputs
# go to build-fuzz/fuzz-stats.txt). Usage:
#   tests/campaign/run.sh [path/to/calepa]
# CALEPA_CAMPAIGN_FUZZ_SECONDS sets each fuzz target's time (40 s); the
# CALEPA_CAMPAIGN_TOLERATE_* variables name the checks that are reported but
# not failed ("" makes every check fail the run).
set -euo pipefail
cd "$(dirname "$0")/../.."
binary=$(realpath "${1:-build/calepa}")
fuzz_seconds=${CALEPA_CAMPAIGN_FUZZ_SECONDS:-40}
status=0
began=$SECONDS

# Every check fails the run unless named in these variables.
python3 tests/campaign/kill_loop.py "$binary" --into file --rounds 200 --seconds 120 \
  --tolerate "${CALEPA_CAMPAIGN_TOLERATE_KILL-}" || status=1
python3 tests/campaign/kill_loop.py "$binary" --into store --rounds 100 --seconds 60 \
  --tolerate "${CALEPA_CAMPAIGN_TOLERATE_KILL-}" || status=1
# Kills during restores, start-up backups and keepInBrowser, and another
# program replacing the linked file during saves (about 100 s).
python3 tests/campaign/kill_actions.py "$binary" --seconds 100 || status=1
python3 tests/campaign/browser_load.py "$binary" --seconds 10 \
  --tolerate "${CALEPA_CAMPAIGN_TOLERATE_LOAD-}" || status=1

# The fuzz targets (tests/campaign/fuzz.sh) need clang with its libFuzzer
# runtime; without it they are skipped.
fuzz=0
tests/campaign/fuzz.sh "$fuzz_seconds" || fuzz=$?
[ "$fuzz" = 0 ] || [ "$fuzz" = 2 ] || status=1
echo "campaign: $((SECONDS - began)) s"
exit $status
