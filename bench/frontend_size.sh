#!/usr/bin/env bash
# Builds the front end and prints the size of the shipped page, script and style sheet, plain
# and Brotli-compressed (quality 11, as the assets are embedded), against their size goals.
# Exits with 1 when a file is not smaller than its goal.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dist="$root/frontend/dist"

# The set-up does not install brotli: the benchmarks are run by hand, never by the tests.
if ! command -v brotli >/dev/null 2>&1; then
  echo "bench/frontend_size.sh needs the brotli command: install the Debian package brotli (apt-get install brotli, as root)." >&2
  exit 2
fi

(cd "$root/frontend" && bash ../scripts/npm.sh run --silent build >/dev/null)

shopt -s nullglob
scripts=("$dist"/assets/*.js)
sheets=("$dist"/assets/*.css)
if [[ ${#scripts[@]} -ne 1 || ${#sheets[@]} -ne 1 ]]; then
  echo "expected one script and one style sheet in $dist/assets" >&2
  exit 2
fi

status=0
printf '%-12s %10s %10s %12s %10s\n' file plain goal brotli goal
measure() {
  local name=$1 file=$2 plain_goal=$3 brotli_goal=$4 plain brotli verdict=ok
  plain=$(wc -c <"$file")
  brotli=$(brotli -c -q 11 "$file" | wc -c)
  if ((plain >= plain_goal || brotli >= brotli_goal)); then
    verdict=OVER
    status=1
  fi
  printf '%-12s %10d %10d %12d %10d  %s\n' "$name" "$plain" "$plain_goal" "$brotli" "$brotli_goal" "$verdict"
}
measure page "$dist/index.html" 429 222
measure script "${scripts[0]}" 295863 85661
measure stylesheet "${sheets[0]}" 11104 2824
exit "$status"
