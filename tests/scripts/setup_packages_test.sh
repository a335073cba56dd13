#!/usr/bin/env bash
# What scripts/setup.sh asks apt for, with stand-ins for dpkg-query, apt-get, sudo, node and npm
# (on a PATH without the real ones, so nothing is installed): the app's set-up asks for none of
# the test and fuzzing tools, the tests' set-up for those (the distribution's own clang and LLVM,
# named without a version) and all that the app's asks for and every package that the build's own
# checks name; where every package is there, neither asks apt for anything.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

project="$work/project"
mkdir -p "$project/scripts" "$project/frontend" "$work/bin"
cp "$root/scripts/setup.sh" "$root/scripts/node_version.sh" "$root/scripts/registry_package.sh" \
  "$project/scripts/"

# The stand-ins. dpkg-query reports every package installed when the file "all-installed"
# exists, none otherwise; apt-get and sudo write what they were asked into the file "asked".
stand_in() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
stand_in dpkg-query "[ -e '$work/all-installed' ] && printf 'install ok installed'"
stand_in apt-get "echo \"apt-get \$*\" >>'$work/asked'"
stand_in sudo "echo sudo >>'$work/asked'; exec \"\$@\""
stand_in node 'echo v22.12.0'
stand_in npm 'exit 0'
for program in bash dirname grep id mktemp cat rm; do
  ln -s "$(command -v "$program")" "$work/bin/$program"
done

# Failures are counted in a file: some checks run in a subshell of their own.
fail() {
  echo "FAIL: $*" | tee -a "$work/failures" >&2
}

# asked_for PURPOSE: the packages that `setup.sh PURPOSE` asks apt-get to install, one a line
# ("none" when it never runs apt-get).
asked_for() {
  rm -f "$work/asked"
  PATH="$work/bin" bash "$project/scripts/setup.sh" "$1" >/dev/null ||
    fail "setup.sh $1 failed"
  if [ -e "$work/asked" ]; then
    sed -n 's/^apt-get install //p' "$work/asked" | tr ' ' '\n' | grep -v '^-' | sort -u
  else
    echo none
  fi
}

# Where every package is there: no apt-get, no sudo.
touch "$work/all-installed"
for purpose in app test; do
  [ "$(asked_for "$purpose")" = none ] || fail "setup.sh $purpose asked apt for [$(cat "$work/asked")] with every package there"
done
rm "$work/all-installed"

# Where none is there.
app=$(asked_for app)
tests=$(asked_for test)
for package in libgtest-dev libgmock-dev clang libclang-rt-dev llvm; do
  ! grep -qx "$package" <<<"$app" || fail "setup.sh app asks for the test tool $package"
  grep -qx "$package" <<<"$tests" || fail "setup.sh test does not ask for $package"
done
missing=$(comm -23 <(echo "$app") <(echo "$tests"))
[ -z "$missing" ] || fail "setup.sh test does not ask for what the app's set-up does: $missing"
# The distribution's own clang and LLVM, whatever their version: a package named after one version
# is missing from the Debian releases that ship another.
versioned=$(grep -E '^(clang|libclang|llvm)[a-z-]*-[0-9]' <<<"$tests" || true)
[ -z "$versioned" ] || fail "setup.sh test asks for one version of clang or LLVM: $versioned"

# Every Debian package that the build names when it lacks something is one that the tests'
# set-up installs: scripts/build.sh's tools (TOOL:PACKAGE), cmake/Prerequisites.cmake's
# pkg-config modules ("PREFIX|PACKAGE|MODULES") and its other checks ("Debian package PACKAGE").
named=$(
  {
    sed -n 's/^for tool in \(.*\); do$/\1/p' "$root/scripts/build.sh" | tr ' ' '\n' | sed 's/^.*://'
    grep -oE '"[A-Z0-9_]+[|][a-z0-9.+-]+[|]' "$root/cmake/Prerequisites.cmake" | cut -d'|' -f2
    grep -oE '[(]Debian package [a-z0-9][a-z0-9.+-]*[)]' "$root/cmake/Prerequisites.cmake" | tr -d ')' | cut -d' ' -f3
  } | sort -u
)
[ "$(wc -l <<<"$named")" -ge 10 ] || fail "found only [$named] as the packages the build names"
missing=$(comm -23 <(echo "$named") <(echo "$tests"))
[ -z "$missing" ] || fail "the build names packages that setup.sh test does not install: $missing"

if [ -s "$work/failures" ]; then
  exit 1
fi
echo "set-up packages: all cases pass"
