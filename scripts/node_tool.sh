#!/usr/bin/env bash
# Runs one of the front end's tools (frontend/node_modules/.bin/TOOL) with the given arguments on
# the Node.js that scripts/node_version.sh chooses, whatever `node` comes first on PATH. The front
# end's npm scripts go through it, so that `npm test` and the rest run where the build does; where
# no Node.js fits, it stops with one line that names the version needed and the set-up.
# usage: bash scripts/node_tool.sh TOOL [ARGUMENTS...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/node_version.sh
source "$root/scripts/node_version.sh"

tool=${1:?usage: bash scripts/node_tool.sh TOOL [ARGUMENTS...]}
shift
need_node "$root"
program="$root/frontend/node_modules/.bin/$tool"
if [ ! -f "$program" ]; then
  echo "The front end's npm packages lack $tool: run \`bash scripts/setup.sh app\` to install them." >&2
  exit 1
fi
exec node "$program" "$@"
