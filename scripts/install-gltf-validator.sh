#!/usr/bin/env bash
# Installs the Khronos glTF-Validator that the render tests run on exported
# files, pinned by tests/gltf_validator/package-lock.json, into DIR (a folder
# of the build) with npm:
#
#   scripts/install-gltf-validator.sh DIR
#
# leaves DIR/node_modules/gltf-validator. Does nothing when that version is
# there already; fails when npm cannot install it.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/gltf_validator" && pwd)
dir=$1
mkdir -p -- "$dir"
if cmp -s "$source_dir/package-lock.json" "$dir/package-lock.json" &&
  [ -f "$dir/node_modules/gltf-validator/package.json" ]; then
  exit 0
fi
cp -- "$source_dir/package.json" "$source_dir/package-lock.json" "$dir/"
cd -- "$dir"
npm ci --no-audit --no-fund --loglevel=error
