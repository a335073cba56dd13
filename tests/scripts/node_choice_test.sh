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

# stand_in FOLDER ANSWER: a `node` in FOLDER that prints ANSWER for --version and, for anything
# else, the node and the arguments it was run with.
stand_in() {
  mkdir -p "$1"
  printf '#!/bin/sh\nif [ "$1" = --version ]; then echo "%s"; else echo "$0 $*"; fi\n' "$2" >"$1/node"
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

# The front end's npm scripts (frontend/package.json), run as npm runs them: `sh -c` in frontend/
# with its node_modules/.bin first on PATH and any extra arguments appended. Each must run its
# tools on the chosen node whatever `node` comes first on PATH, or stop with one line that names
# the version needed and the set-up. The tools are stand-ins that any node would run by their
# `#!/usr/bin/env node`, so a script that skips the choice shows the wrong node or fails.
real_node=$(bash "$root/scripts/node_version.sh" "$root") || {
  echo "FAIL: no Node.js to read frontend/package.json with" >&2
  exit 1
}
npm_project="$work/npm/project"
bin="$npm_project/frontend/node_modules/.bin"
mkdir -p "$npm_project/scripts" "$bin" "$work/npm/base"
cp "$root/scripts/node_version.sh" "$root/scripts/node_tool.sh" "$npm_project/scripts/"
cp "$root/frontend/package.json" "$npm_project/frontend/"
for tool in vite vitest tsc prettier; do
  printf '#!/usr/bin/env node\n' >"$bin/$tool"
  chmod +x "$bin/$tool"
done
# A PATH with no node of its own, only what the scripts need besides.
for program in bash sh dirname; do
  ln -s "$(command -v "$program")" "$work/npm/base/$program"
done

# run_script NAME EXTRA FIRST: the npm script NAME with the extra arguments EXTRA, with the
# folder FIRST (may hold no node) first on PATH.
run_script() {
  local read='JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).scripts[process.argv[2]]'
  local line
  line=$("$real_node" -p "$read" "$npm_project/frontend/package.json" "$1")
  (cd "$npm_project/frontend" && PATH="$bin:$3:$work/npm/base" sh -c "$line${2:+ $2}")
}

# NAME|EXTRA ARGUMENTS|the tool runs it makes, separated by ";", each the tool and the first of
# its arguments (the options the script adds after them are the front end's own choice).
scripts=(
  "test||vitest run"
  "dev|--port 5174|vite --port 5174"
  "build||tsc --noEmit -p .;vite build"
  "typecheck||tsc --noEmit -p ."
  "format||prettier --write src/**/*.{ts,tsx,css}"
  "format:check||prettier --check src/**/*.{ts,tsx,css}"
)
# What the first `node` on PATH prints ("missing": there is none), and whether it fits.
firsts=("v18.19.0 refused" "garbage refused" "missing refused" "v22.12.0 taken")
placed="$npm_project/.tools/node/bin"

for first in "${firsts[@]}"; do
  answer=${first% *}
  folder="$work/npm/first-$answer"
  mkdir -p "$folder"
  [ "$answer" = missing ] || stand_in "$folder" "$answer"
  for with_placed in no yes; do
    rm -rf "$npm_project/.tools"
    [ "$with_placed" = no ] || stand_in "$placed" v22.24.0
    want_node=
    if [ "${first##* }" = taken ]; then
      want_node="$folder/node"
    elif [ "$with_placed" = yes ]; then
      want_node="$placed/node"
    fi
    for script in "${scripts[@]}"; do
      IFS='|' read -r name extra runs <<<"$script"
      what="npm run $name${extra:+ -- $extra}, first node $answer, placed node: $with_placed"
      status=0
      out=$(run_script "$name" "$extra" "$folder" 2>"$work/npm/err") || status=$?
      err=$(cat "$work/npm/err")
      if [ -n "$want_node" ]; then
        want=
        matches=yes
        IFS=';' read -ra tool_runs <<<"$runs"
        mapfile -t ran <<<"$out"
        [ "${#ran[@]}" -eq "${#tool_runs[@]}" ] || matches=no
        for index in "${!tool_runs[@]}"; do
          run="$want_node $bin/${tool_runs[index]}"
          want+="${want:+$'\n'}$run"
          [[ ${ran[index]:-} == "$run" || ${ran[index]:-} == "$run "* ]] || matches=no
        done
        [ "$status" -eq 0 ] && [ "$matches" = yes ] && [ -z "$err" ] ||
          fail "$what: ran [$out] (status $status, errors [$err]) instead of [$want ...]"
      else
        [ "$status" -ne 0 ] && [ -z "$out" ] && [ "$(wc -l <"$work/npm/err")" -eq 1 ] &&
          [[ $err == *"Node.js 20.19 or newer"*"bash scripts/setup.sh app"* ]] ||
          fail "$what: ran [$out] (status $status), said [$err] instead of stopping with one line"
      fi
    done
  done
done

# A tool the front end's packages lack: one line that names the set-up, not node's own error.
rm "$bin/vitest"
status=0
out=$(run_script test "" "$work/npm/first-v22.12.0" 2>"$work/npm/err") || status=$?
[ "$status" -ne 0 ] && [ -z "$out" ] && [ "$(wc -l <"$work/npm/err")" -eq 1 ] &&
  grep -q "bash scripts/setup.sh app" "$work/npm/err" ||
  fail "npm test without vitest: ran [$out] (status $status), said [$(cat "$work/npm/err")]"

if ((failures)); then
  exit 1
fi
echo "node choice: all cases pass"
