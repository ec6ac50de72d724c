#!/usr/bin/env bash
# Builds travoy and runs the whole test suite: unit and end-to-end tests, the
# terminal and renderer tests, the same suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, every fuzz harness for a bounded time, and last
# the suite of a plain Release build (no preset, so warnings are not errors),
# as a user who builds without the presets gets it. First of all, every C++
# file must be as clang-format (with .clang-format) writes it, and every shell
# script clean under shellcheck.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

echo "=== clang-format"
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "=== shellcheck"
git ls-files -z '*.sh' | xargs -0 shellcheck -x

jobs=$(nproc)
for preset in default asan fuzz; do
  echo "=== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
echo "=== plain Release build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"
echo "=== plain Release tests"
ctest --test-dir build/release -j "$jobs" --output-on-failure --no-tests=error
echo "All test suites passed."
