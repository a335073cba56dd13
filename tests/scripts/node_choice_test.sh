#!/usr/bin/env bash
# The choice of the Node.js that builds the front end (scripts/node_version.sh), with stand-in
# `node` programs that print a version: a system node outside "^20.19.0 || >=22.12.0" is refused
# and one inside is taken as it is; a refused one gives way to the node placed in .tools/node/.
# The scripts source the file and the CMake build runs it as a command: both must choose alike.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=scripts/node_version.sh
source "$root/scripts/node_version.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# stand_in FOLDER ANSWER: a `node` in FOLDER that prints ANSWER for any arguments.
stand_in() {
  mkdir -p "$1"
  printf '#!/bin/sh\necho "%s"\n' "$2" >"$1/node"
  chmod +x "$1/node"
}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_choice WHAT SYSTEM PROJECT WANT: with the system's node in the folder SYSTEM, the node
# chosen for the project in PROJECT is WANT ("none" when none may be).
expect_choice() {
  local what=$1 system=$2 project=$3 want=$4 sourced command_form
  command_form=$(PATH="$system:$PATH" bash "$root/scripts/node_version.sh" "$project") ||
    command_form=none
  sourced=$(
    PATH="$system:$PATH"
    if use_node "$project"; then command -v node; else echo none; fi
  )
  [ "$sourced" = "$want" ] || fail "$what: chose $sourced instead of $want"
  [ "$command_form" = "$want" ] || fail "$what, as a command: chose $command_form instead of $want"
}

# What the system's node prints, and whether it fits.
cases=(
  "v18.19.0 refused"
  "v20.18.1 refused"
  "v20.19.0 taken"
  "v21.7.3 refused"
  "v22.11.0 refused"
  "v22.12.0 taken"
  "v24.1.0 taken"
  "garbage refused"
)

index=0
for case in "${cases[@]}"; do
  answer=${case% *}
  expected=${case##* }
  index=$((index + 1))
  system="$work/$index/system"
  project="$work/$index/project"
  placed="$project/.tools/node/bin"
  stand_in "$system" "$answer"

  # Without a placed node: the system's is taken as it is, or none is.
  if [ "$expected" = taken ]; then
    expect_choice "$answer" "$system" "$project" "$system/node"
  else
    expect_choice "$answer" "$system" "$project" none
  fi

  # With a placed node that fits: the system's still wins when it fits, else the placed one.
  stand_in "$placed" v22.24.0
  if [ "$expected" = taken ]; then
    expect_choice "$answer with a placed node" "$system" "$project" "$system/node"
  else
    expect_choice "$answer with a placed node" "$system" "$project" "$placed/node"
  fi
done

if ((failures)); then
  exit 1
fi
echo "node choice: all cases pass"
