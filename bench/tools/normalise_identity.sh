#!/bin/sh
# The text of the large generated documents, byte for byte: `calepa normalise`
# must give back the generated file (which is written in the canonical form),
# to a file and to its standard output, at 100 000 and at 1 000 000
# operations. Not timed; run by ctest as bench.normalise_identity.
#
#   bench/tools/normalise_identity.sh CALEPA GENERATE_DOCUMENT
set -eu
calepa=$1
generate=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/calepa-identity-XXXXXX")
trap 'rm -rf "$work"' EXIT
for size in "" "--per-month 8300"; do
  # shellcheck disable=SC2086 # the size is two words
  "$generate" $size -o "$work/in.calepa"
  "$calepa" normalise "$work/in.calepa" -o "$work/out.calepa"
  cmp "$work/in.calepa" "$work/out.calepa"
  "$calepa" normalise "$work/in.calepa" > "$work/stdout.calepa"
  cmp "$work/in.calepa" "$work/stdout.calepa"
  rm -f "$work/in.calepa" "$work/out.calepa" "$work/stdout.calepa"
done
