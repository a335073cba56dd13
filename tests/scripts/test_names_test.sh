#!/usr/bin/env bash
# The names under which CTest lists the build's tests: each is the test's own name, the same in
# every build, and a parameterized test's case is named, neither numbered nor shown by a printed
# value (a "# GetParam() = ..." comment, or the bytes of a record that has no printer).
# usage: tests/scripts/test_names_test.sh <build folder>
set -euo pipefail
export LC_ALL=C

build=$(cd "${1:?usage: test_names_test.sh <build folder>}" && pwd)
[ -f "$build/CTestTestfile.cmake" ] || {
  echo "FAIL: $build holds no CTest test lists" >&2
  exit 1
}

# CTest writes a log under Testing/ of the folder it lists from: listing from a folder of our own
# that reads the build's lists leaves the build folder as it is.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'subdirs([==[%s]==])\n' "$build" >"$work/CTestTestfile.cmake"
names=$(cd "$work" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[ -n "$names" ] || fail "ctest -N lists no tests in $build"
while IFS= read -r name; do
  case $name in
    *GetParam* | *TypeParam* | *-byte\ object* | *"  "* | *" #"*)
      fail "a printed value in the name: $name"
      ;;
  esac
  if [[ $name =~ /[0-9]+$ ]]; then
    fail "a case named by digits alone: $name"
  fi
done <<<"$names"

if ((failures)); then
  exit 1
fi
echo "test names: all cases pass"
