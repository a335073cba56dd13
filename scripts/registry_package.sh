#!/usr/bin/env bash
# Fetches a package from the npm registry with curl alone, for a machine that has no npm (or no
# Node.js to run one): the newest release of one major version, checked against the integrity
# value that the registry publishes for it before anything is unpacked.
#
# Sourced by scripts/setup.sh for fetch_package. Every failure stops the script with one line.

DEFAULT_REGISTRY=https://registry.npmjs.org/

# registry_address: the registry npm is configured with (npm_config_registry, else what an npm
# on this machine answers), else the public one; without the trailing "/".
registry_address() {
  local address=${npm_config_registry:-${NPM_CONFIG_REGISTRY:-}}
  if [ -z "$address" ] && command -v npm >/dev/null 2>&1; then
    address=$(npm config get registry 2>/dev/null) || address=
    [[ $address =~ ^https?:// ]] || address=
  fi
  address=${address:-$DEFAULT_REGISTRY}
  echo "${address%/}"
}

# registry_get URL FILE WHAT [CURL OPTIONS...]: downloads URL into FILE, or stops with one line
# about WHAT. A certificate that does not verify gets a line of its own, naming the settings to
# check.
registry_get() {
  local url=$1 file=$2 what=$3 status=0 said
  said=$(curl -fsSL --retry 2 --connect-timeout 30 "${@:4}" -o "$file" "$url" 2>&1) || status=$?
  ((status == 0)) && return 0
  said=${said//$'\n'/ }
  case $status in
    60 | 77 | 83)
      echo "The set-up could not verify the certificate of the npm registry ($url: $said): add your network's certificate authority to the system's trust store (update-ca-certificates), or name its file in CURL_CA_BUNDLE." >&2
      ;;
    *)
      echo "The set-up could not fetch $what from the npm registry ($url: ${said:-curl exit status $status})." >&2
      ;;
  esac
  exit 1
}

# sha512_integrity FILE: the file's digest written as the registry writes integrity values.
sha512_integrity() {
  local hex escaped="" i
  hex=$(sha512sum "$1") || return 1
  hex=${hex%% *}
  for ((i = 0; i < ${#hex}; i += 2)); do
    escaped+="\\x${hex:i:2}"
  done
  # shellcheck disable=SC2059 # the format is the digest's bytes, written as escapes
  printf "sha512-%s" "$(printf "$escaped" | base64 -w0)"
}

# fetch_package NAME MAJOR FOLDER: downloads the newest release MAJOR.x.y of the package NAME
# into FOLDER/package.tgz once its digest matches the integrity value the registry publishes for
# that release, and prints the release.
fetch_package() {
  local name=$1 major=$2 folder=$3 registry version integrity tarball actual
  registry=$(registry_address)
  # The abbreviated form of the list, as npm itself asks for it.
  registry_get "$registry/$name" "$folder/releases.json" "the list of releases of $name" \
    -H "Accept: application/vnd.npm.install-v1+json; q=1.0, application/json; q=0.8, */*"
  version=$(grep -oE "\"$major\\.[0-9]+\\.[0-9]+\"[[:space:]]*:[[:space:]]*[{]" "$folder/releases.json" |
    sed -E 's/^"([^"]+)".*/\1/' | sort -V | tail -n 1)
  if [ -z "$version" ]; then
    echo "The npm registry ($registry) lists no release $major.x of $name." >&2
    exit 1
  fi
  registry_get "$registry/$name/$version" "$folder/release.json" "$name@$version"
  integrity=$(grep -oE '"integrity"[[:space:]]*:[[:space:]]*"sha512-[A-Za-z0-9+/]+={0,2}"' "$folder/release.json" |
    sed -E 's/.*"(sha512-[^"]+)"$/\1/')
  tarball=$(grep -oE '"tarball"[[:space:]]*:[[:space:]]*"https?://[^"]+"' "$folder/release.json" |
    sed -E 's/.*"(https?:[^"]+)"$/\1/')
  if [ "$(wc -l <<<"$integrity")" -ne 1 ] || [ -z "$integrity" ] ||
    [ "$(wc -l <<<"$tarball")" -ne 1 ] || [ -z "$tarball" ]; then
    echo "The npm registry ($registry) gives no single sha512 integrity value and download address for $name@$version: nothing was placed." >&2
    exit 1
  fi
  registry_get "$tarball" "$folder/package.tgz" "$name@$version"
  actual=$(sha512_integrity "$folder/package.tgz")
  if [ "$actual" != "$integrity" ]; then
    echo "The download of $name@$version ($tarball) does not match the integrity value the npm registry publishes for it ($integrity, got $actual): nothing was placed." >&2
    exit 1
  fi
  echo "$version"
}
