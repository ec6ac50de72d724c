#!/usr/bin/env bash
# Builds travoy and runs it on the bundled example: examples/flight.3d through
# examples/scene.pov, 100 frame scripts and a batch file, in out/example/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target travoy

mkdir -p out/example
cp examples/flight.3d examples/scene.pov examples/3dsample.bat out/example/
cd out/example
../../build/default/driver/travoy flight.3d scene.pov -b
echo
frames=(scene*.POV)
echo "Frame scripts written to out/example/: ${frames[0]} to ${frames[-1]}"
echo "Render them all with:  (cd out/example && sh scene.BAT)"
