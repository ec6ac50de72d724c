#!/usr/bin/env bash
# Makes sure the Debian packages a job needs are installed.
#   scripts/install-deps.sh build   - what building travoy needs
#   scripts/install-deps.sh test    - what the whole test suite needs
#   scripts/install-deps.sh docs    - what scripts/make-docs-images.sh needs
# As root, missing packages are installed with apt-get; otherwise the script
# names them and fails.
set -euo pipefail

build_packages=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev)
test_packages=("${build_packages[@]}" clang libclang-rt-14-dev tmux povray povray-includes pngcheck parallel rsync openssh-server openssh-client slurm-wlm munge netpbm groff-base valgrind clang-format shellcheck gnuplot-nox ffmpeg imagemagick fonts-dejavu-core)
# The exported cameras' checks: Blender (its glTF importer needs numpy) and
# node with npm for the glTF-Validator; a nodejs that bundles npm provides it.
test_packages+=(blender python3-numpy nodejs)
command -v npm >/dev/null || test_packages+=(npm)

case "${1:-build}" in
  build) wanted=("${build_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  docs) wanted=(povray povray-includes ffmpeg gnuplot-nox imagemagick fonts-dejavu-core blender python3-numpy) ;;
  *) echo "usage: $0 build|test|docs" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Installing them needs root: run $0 as root, or as root run:" >&2
  echo "  apt-get update && apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]} ..."
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
