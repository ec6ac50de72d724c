#!/usr/bin/env bash
# Builds travoy and runs the whole test suite: unit and end-to-end tests, the
# terminal and renderer tests, the same suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and every fuzz harness for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)
for preset in default asan fuzz; do
  echo "=== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
echo "All test suites passed."
