#!/usr/bin/env bash
# Sets up a fresh machine with what the app alone needs (scripts/setup.sh app), builds Dorvale
# (the app alone: no C++ tests, no benchmarks) and starts it (under Xvfb when there is no
# display).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" app
"$root/scripts/build.sh" "$root/build" RelWithDebInfo -DDORVALE_BUILD_TESTS=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): running Dorvale under Xvfb."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$root/build/dorvale"
fi
exec "$root/build/dorvale"
