#!/usr/bin/env bash
# Sets up a fresh machine with what the tests need (scripts/setup.sh test), builds Dorvale with
# its tests and runs every test: the front end's (Vitest), then the C++ unit and integration
# tests (CTest, under a private Xvfb display), then, when run as root, the C++ unit tests once
# more as an ordinary user, then a short run of every fuzz target from its seeds
# (scripts/fuzz.sh, its own clang build).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$root/build-test"

"$root/scripts/setup.sh" test
"$root/scripts/build.sh" "$build_dir" RelWithDebInfo

echo "== front-end tests"
# npm, and the tools of the front end's npm scripts, run on the Node.js the set-up chose.
(cd "$root/frontend" && bash ../scripts/npm.sh run format:check && bash ../scripts/npm.sh test)

echo "== C++ tests"
(cd "$build_dir" && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --timeout 600 -j "$(nproc)")

# Root reads and writes every file whatever its mode, so a run as root (as CI's) would hide a
# test that fails for anyone else. The C++ unit tests (no windows) therefore run once more as
# the ordinary user nobody, in a clean environment, from a copy of what they need in a private
# folder of that user's under /tmp (mode 0700, removed afterwards): the checkout may lie where
# nobody cannot reach it (a root's clone under /root, mode 0700), and its permissions stay as they
# are. The copy keeps the layout of the checkout and its build: the unit test programs with the
# build's test lists, whose paths are moved to the copy (the lists of the tests found in each
# program are up to date after the run above), the built front end they compare with, the
# scripts and files the script tests read, and a Node.js placed by the set-up.
unit_tests_as_ordinary_user() {
  local user=nobody heading="== C++ unit tests as an ordinary user"
  if [ "$(id -u)" -ne 0 ]; then
    echo "$heading: skipped, the tests above ran as $(id -un), an ordinary user"
    return
  fi
  if ! id -u "$user" >/dev/null 2>&1; then
    echo "$heading: skipped, this machine has no user $user"
    return
  fi
  echo "$heading ($user)"

  # Global, for the trap that removes it should a step fail.
  private=$(mktemp -d /tmp/dorvale-unit-tests.XXXXXX)
  trap 'rm -rf "$private"' EXIT
  local copy="$private/checkout" build_copy
  build_copy="$copy/${build_dir#"$root/"}"
  mkdir -m 0700 "$private/tmp"
  mkdir -p "$copy/frontend" "$build_copy/tests"
  cp -R "$root/scripts" "$root/cmake" "$copy/"
  (cd "$root" && cp --parents -R tests/scripts "$copy/")
  cp "$root/frontend/package.json" "$copy/frontend/"
  if [ -d "$root/.tools/node" ]; then
    mkdir -p "$copy/.tools" && cp -R "$root/.tools/node" "$copy/.tools/"
  fi
  (cd "$build_dir" && find . -name CTestTestfile.cmake -exec cp --parents {} "$build_copy" \;)
  local file
  for file in "$build_dir"/tests/*.cmake "$build_dir"/tests/unit_*; do
    [ -e "$build_copy/tests/${file##*/}" ] || cp -p "$file" "$build_copy/tests/"
  done
  cp -R "$build_dir/frontend-dist" "$build_copy/"
  local list content
  while IFS= read -r -d '' list; do
    content=$(<"$list")
    printf '%s\n' "${content//"$root/"/"$copy/"}" >"$list"
  done < <(find "$build_copy" -name '*.cmake' -print0)
  chown -R "$user:" "$private"

  # Only the locale, the time zone and the terminal pass from the caller's environment.
  local environment=(PATH="$PATH" HOME="$(getent passwd "$user" | cut -d: -f6)" USER="$user"
                     LOGNAME="$user" TMPDIR="$private/tmp")
  local name
  for name in $(compgen -e); do
    if [[ $name =~ ^(LANG|LANGUAGE|LC_[A-Z_]+|TZ|TERM)$ ]]; then
      environment+=("$name=${!name}")
    fi
  done
  (cd "$build_copy" && runuser -u "$user" -- env -i "${environment[@]}" \
    ctest -L unit --output-on-failure --timeout 600 -j "$(nproc)")
  rm -rf "$private"
  trap - EXIT
}
unit_tests_as_ordinary_user

echo "== fuzz targets (seeds, then 10 s each)"
"$root/scripts/fuzz.sh" 10
