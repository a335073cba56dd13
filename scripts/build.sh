#!/usr/bin/env bash
# Configures and builds Dorvale (the front end included) into the given build folder; further
# arguments go to CMake's configure (e.g. -DDORVALE_BUILD_TESTS=OFF for the app alone).
# usage: scripts/build.sh <build folder> [Release|Debug|RelWithDebInfo] [CMake options...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-"$root/build"}
build_type=${2:-RelWithDebInfo}

# The set-up that installs what this build needs: the app's alone when the tests are left out.
setup="bash scripts/setup.sh test"
for option in "${@:3}"; do
  if [[ ${option^^} =~ ^-DDORVALE_BUILD_TESTS(:BOOL)?=(OFF|0|NO|FALSE|N)$ ]]; then
    setup="bash scripts/setup.sh app"
  fi
done

# The tools that run before CMake's own checks can; CMake checks the rest when it configures.
for tool in cmake:cmake make:build-essential g++:build-essential; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "The build lacks ${tool%%:*} (Debian package ${tool#*:}): run \`$setup\` to install what it needs." >&2
    exit 1
  fi
done

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "${@:3}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
