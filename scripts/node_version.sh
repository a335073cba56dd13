#!/usr/bin/env bash
# The Node.js that builds the front end. Its tools accept "^20.19.0 || >=22.12.0" (Vite's own
# `engines`, also stated in frontend/package.json); a system node in that range is used as it is,
# else the one scripts/setup.sh places in .tools/node/ of the project.
#
# Sourced by the scripts for its functions. Run as `bash scripts/node_version.sh ROOT`, it prints
# the node that use_node chooses for the project in ROOT (nothing, and fails, when none fits):
# the CMake build asks it that, so that the scripts and the build choose alike.

NODE_NEEDED="Dorvale's front end needs Node.js 20.19 or newer (^20.19.0 || >=22.12.0)"

# node_version_fits VERSION: whether VERSION, as `node --version` prints it (v22.12.0), is in
# the range.
node_version_fits() {
  [[ $1 =~ ^v?([0-9]+)\.([0-9]+)\.[0-9]+([-+].*)?$ ]] || return 1
  local major=$((10#${BASH_REMATCH[1]})) minor=$((10#${BASH_REMATCH[2]}))
  ((major == 20 && minor >= 19)) || ((major == 22 && minor >= 12)) || ((major > 22))
}

# node_fits NODE: whether the program NODE runs and reports a version in the range.
node_fits() {
  local version
  version=$("$1" --version 2>/dev/null) || return 1
  node_version_fits "$version"
}

# The system's trust store as one bundle (Debian's ca-certificates, kept up to date by
# update-ca-certificates).
SYSTEM_CERTIFICATES=/etc/ssl/certs/ca-certificates.crt

# use_node ROOT: makes `node` on PATH the one that builds the front end: the system's when it
# fits, else the one placed in ROOT/.tools/node (its folder goes first on PATH, so that npm, a
# node script itself, and the tools it starts run on it too). An npm placed there serves where
# the system has none. Fails when no node fits.
use_node() {
  local placed="$1/.tools/node/bin"
  if command -v node >/dev/null 2>&1 && node_fits node; then
    if ! command -v npm >/dev/null 2>&1 && [ -x "$placed/npm" ]; then
      PATH="$PATH:$placed"
      export PATH
    fi
    return 0
  fi
  if node_fits "$placed/node"; then
    PATH="$placed:$PATH"
    export PATH
    trust_system_certificates
    return 0
  fi
  return 1
}

# trust_system_certificates: the Node.js builds of the registry trust only the authorities they
# carry, so the placed one is also given the system's (a network that inspects TLS has its
# authority there), unless the user names a bundle of their own.
trust_system_certificates() {
  if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r "$SYSTEM_CERTIFICATES" ]; then
    NODE_EXTRA_CA_CERTS=$SYSTEM_CERTIFICATES
    export NODE_EXTRA_CA_CERTS
  fi
}

# use_npm ROOT: after use_node, whether there is an npm to run on that node. The system's npm
# run on the placed node would look for its global configuration (which may name the registry,
# a proxy or a cafile) beside that node: it is pointed at the file it reads on the system's own
# node, unless the user names one. npm's notice of a newer npm is turned off, unless the user
# turns it on: the set-up chose this npm, and the notice's advice to install another over it is
# not the project's.
use_npm() {
  local placed="$1/.tools/node/bin" config
  command -v npm >/dev/null 2>&1 || return 1
  if [ -z "${npm_config_update_notifier:-}${NPM_CONFIG_UPDATE_NOTIFIER:-}" ]; then
    npm_config_update_notifier=false
    export npm_config_update_notifier
  fi
  if [ "$(command -v node)" = "$placed/node" ] && [ "$(command -v npm)" != "$placed/npm" ] &&
    [ -z "${npm_config_globalconfig:-}${NPM_CONFIG_GLOBALCONFIG:-}" ]; then
    config=$(PATH=${PATH#"$placed:"} npm config get globalconfig 2>/dev/null) || config=
    if [ -n "$config" ] && [ -f "$config" ]; then
      npm_config_globalconfig=$config
      export npm_config_globalconfig
    fi
  fi
  return 0
}

# need_node ROOT: use_node, or stops the script with one line that names the version needed.
need_node() {
  if ! use_node "$1"; then
    echo "$NODE_NEEDED: run \`bash scripts/setup.sh app\` to place one." >&2
    exit 1
  fi
}

# need_npm ROOT: use_npm, or stops the script with one line that names the set-up.
need_npm() {
  if ! use_npm "$1"; then
    echo "Dorvale's front end needs npm: run \`bash scripts/setup.sh app\` to place one." >&2
    exit 1
  fi
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  use_node "${1:?usage: bash scripts/node_version.sh ROOT}" && command -v node
fi
