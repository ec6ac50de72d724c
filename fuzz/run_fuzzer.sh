#!/usr/bin/env bash
# Runs one fuzz harness for a bounded time, starting from a copy of its corpus
# so that the committed corpus never grows by itself. Fails on a crash, a leak,
# a timeout or a violated property; the input that did it is kept in ARTIFACTS.
#   run_fuzzer.sh HARNESS CORPUS SECONDS ARTIFACTS [DICTIONARY]
set -euo pipefail
harness=$1
corpus=$2
seconds=$3
artifacts=$4
dictionary=${5:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/travoy-fuzz-corpus-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$corpus/." "$work/"
mkdir -p "$artifacts"

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536
         -print_final_stats=1 -artifact_prefix="$(realpath "$artifacts")/$(basename "$harness")-")
[ -n "$dictionary" ] && options+=(-dict="$dictionary")
"$harness" "${options[@]}" "$work"
