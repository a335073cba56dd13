#!/usr/bin/env bash
# Configures and builds Dorvale (the front end included) into the given build folder.
# usage: scripts/build.sh <build folder> [Release|Debug|RelWithDebInfo]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-"$root/build"}
build_type=${2:-RelWithDebInfo}

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
