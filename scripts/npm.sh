#!/usr/bin/env bash
# Runs npm with the given arguments in the current folder as the set-up runs it: on the Node.js
# that scripts/node_version.sh chooses, with the system's npm where there is one, else the one the
# set-up placed in .tools/node/. The front end's commands (`bash ../scripts/npm.sh test` in
# frontend/) go through it, so that they work on a machine whose only Node.js and npm are the
# placed ones; where none fits, it stops with one line that names the set-up.
# usage: bash scripts/npm.sh [ARGUMENTS...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/node_version.sh
source "$root/scripts/node_version.sh"

need_node "$root"
need_npm "$root"
exec npm "$@"
