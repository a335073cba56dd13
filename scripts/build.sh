#!/usr/bin/env bash
# Configures and builds Dorvale (the front end included) into the given build folder; further
# arguments go to CMake's configure (e.g. -DDORVALE_BUILD_TESTS=OFF for the app alone).
# usage: scripts/build.sh <build folder> [Release|Debug|RelWithDebInfo] [CMake options...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-"$root/build"}
build_type=${2:-RelWithDebInfo}

# The tools that run before CMake's own checks can; CMake checks the rest when it configures.
for tool in cmake:cmake make:build-essential g++:build-essential; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "The build lacks ${tool%%:*} (Debian package ${tool#*:}): run \`bash scripts/setup.sh\` to install what it needs." >&2
    exit 1
  fi
done

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "${@:3}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
