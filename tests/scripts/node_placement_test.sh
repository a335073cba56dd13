#!/usr/bin/env bash
# How scripts/setup.sh places Node.js and npm from the npm registry, with a stand-in registry
# (a `curl` that answers from a folder), stand-in packages and stand-ins for apt, on a PATH without
# the machine's own node and npm: apt is asked for curl, not for Debian's npm; the newest release
# of the major version is placed once it matches the registry's integrity value, and nothing is
# placed when it does not; the npm run on the placed Node.js trusts the system's certificates
# unless the user names others, and keeps the system npm's global configuration; npm's notice of a
# newer npm is off for every npm run; a certificate that does not verify is named in one line.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The tools the set-up uses besides the stand-ins.
base="$work/base"
mkdir -p "$base"
for program in bash sh env dirname basename grep sed sort tail wc cat mktemp mkdir rm mv ln cp \
  chmod tar gzip sha512sum base64 uname id tr; do
  ln -s "$(command -v "$program")" "$base/$program"
done

# A certificate bundle that stands in for the system's trust store.
system_certificates="$work/system-certificates.pem"
echo "system authorities" >"$system_certificates"

# stand_in FOLDER NAME BODY: an executable shell script.
stand_in() {
  mkdir -p "$1"
  printf '#!/bin/sh\n%s\n' "$3" >"$1/$2"
  chmod +x "$1/$2"
}

# What the stand-ins did, one line each.
log="$work/log"

# write_node FILE VERSION: a stand-in Node.js that prints its version, or runs a script given to
# it (a stand-in npm) as a shell script, telling it which node runs it.
write_node() {
  mkdir -p "$(dirname "$1")"
  printf '#!/bin/sh\nif [ "$1" = --version ]; then echo %s; exit 0; fi\nSTAND_IN_NODE=$0 exec sh "$@"\n' "$2" >"$1"
  chmod +x "$1"
}

# The stand-in npm, a node script as npm is: records how it was run; `config get globalconfig`
# answers as npm does, from beside the node that runs it; npm ci fails on a certificate when the
# file "npm-certificate" exists.
npm_body() {
  cat <<EOF
#!/usr/bin/env node
if [ "\$1 \$2 \$3" = "config get globalconfig" ]; then
  echo "\$(dirname "\$(dirname "\$STAND_IN_NODE")")/etc/npmrc"
  exit 0
fi
echo "npm \$* | node \$STAND_IN_NODE | extra \${NODE_EXTRA_CA_CERTS:-none} | globalconfig \${npm_config_globalconfig:-none} | update-notifier \${npm_config_update_notifier:-on}" >>'$log'
if [ -e '$work/npm-certificate' ]; then
  echo "npm error code SELF_SIGNED_CERT_IN_CHAIN" >&2
  echo "npm error errno SELF_SIGNED_CERT_IN_CHAIN" >&2
  exit 1
fi
EOF
}

# write_system FOLDER VERSION: a system's stand-in Node.js VERSION and npm in FOLDER.
write_system() {
  write_node "$1/node" "$2"
  npm_body >"$1/npm"
  chmod +x "$1/npm"
}

# The stand-in registry: https://registry.test/NAME answers NAME/index.json, .../NAME/VERSION
# answers NAME/VERSION.json, and tarballs their files. The file "curl-certificate" makes every
# request fail as curl fails on a certificate that does not verify.
registry="$work/registry"
stand_in "$work/bin" curl "
echo \"curl \$*\" >>'$log'
out= url=
while [ \$# -gt 0 ]; do
  case \$1 in
    -o) out=\$2; shift ;;
    -H | --retry | --connect-timeout) shift ;;
    -*) ;;
    *) url=\$1 ;;
  esac
  shift
done
if [ -e '$work/curl-certificate' ]; then
  echo 'curl: (60) SSL certificate problem: self-signed certificate in certificate chain' >&2
  exit 60
fi
path='$registry'/\${url#https://registry.test/}
if [ -d \"\$path\" ]; then path=\$path/index.json; elif [ ! -e \"\$path\" ]; then path=\$path.json; fi
if [ ! -f \"\$path\" ]; then
  echo 'curl: (22) The requested URL returned error: 404' >&2
  exit 22
fi
cat \"\$path\" >\"\$out\""

# integrity FILE: the registry's form of the file's sha512 digest (perl-base is always there on
# Debian; the set-up computes it another way).
integrity() {
  local hex
  hex=$(sha512sum "$1")
  echo "sha512-$(perl -e 'print pack("H*", $ARGV[0])' "${hex%% *}" | base64 -w0)"
}

# publish NAME VERSION FOLDER: a release of NAME whose package holds what is in FOLDER; the
# listing of NAME names every release published so far, in the registry's spaced form.
publish() {
  local name=$1 version=$2 tarball="$registry/$1/-/$1-$2.tgz"
  mkdir -p "$registry/$name/-" "$work/pack/$name-$version"
  cp -R "$3" "$work/pack/$name-$version/package"
  tar -czf "$tarball" -C "$work/pack/$name-$version" package
  printf '{"name": "%s", "version": "%s", "dist": {"integrity": "%s", "shasum": "0", "tarball": "https://registry.test/%s/-/%s-%s.tgz"}}\n' \
    "$name" "$version" "$(integrity "$tarball")" "$name" "$name" "$version" >"$registry/$name/$version.json"
  {
    printf '{"name": "%s", "dist-tags": {"latest": "%s"}, "versions": {' "$name" "$version"
    local release first=1
    for release in "$registry/$name"/*.json; do
      [ "$(basename "$release")" = index.json ] && continue
      ((first)) || printf ', '
      first=0
      printf '"%s": %s' "$(basename "$release" .json)" "$(cat "$release")"
    done
    printf '}}\n'
  } >"$registry/$name/index.json"
}

# The releases. The newest of each major version sorts last only by version, not by text.
mkdir -p "$work/node-package/bin" "$work/npm-package/bin"
echo "license" >"$work/node-package/LICENSE"
for arch in x64 arm64; do
  for version in 22.3.0 22.24.0 22.9.1 21.7.3 23.0.0; do
    write_node "$work/node-package/bin/node" "v$version"
    publish "node-linux-$arch" "$version" "$work/node-package"
  done
done
for version in 10.2.0 10.9.4 11.0.0 9.9.9; do
  npm_body >"$work/npm-package/bin/npm-cli.js"
  echo "#!/usr/bin/env node" >"$work/npm-package/bin/npx-cli.js"
  chmod +x "$work/npm-package/bin/"*
  echo "npm $version" >"$work/npm-package/version"
  publish npm "$version" "$work/npm-package"
done

# apt: dpkg-query reports every package missing; apt-get and sudo record what they are asked.
stand_in "$work/bin" dpkg-query "exit 1"
stand_in "$work/bin" apt-get "echo \"apt-get \$*\" >>'$log'"
stand_in "$work/bin" sudo "exec \"\$@\""

# A project with the set-up's scripts; its system trust store is the stand-in bundle.
project="$work/project"
new_project() {
  rm -rf "$project"
  mkdir -p "$project/scripts" "$project/frontend"
  cp "$root/scripts/setup.sh" "$root/scripts/node_version.sh" "$root/scripts/registry_package.sh" \
    "$root/scripts/npm.sh" "$project/scripts/"
  sed -i "s|^SYSTEM_CERTIFICATES=.*|SYSTEM_CERTIFICATES='$system_certificates'|" "$project/scripts/node_version.sh"
  rm -f "$log" "$work/curl-certificate" "$work/npm-certificate"
}

# run_setup FIRST [VARIABLE=VALUE...]: the app's set-up with the folder FIRST (may hold a system
# node and npm) first on PATH, the registry at https://registry.test/ and the given variables;
# its errors are in the file "err".
run_setup() {
  local first=$1
  shift
  (cd "$project" && env -u NODE_EXTRA_CA_CERTS -u npm_config_globalconfig -u NPM_CONFIG_GLOBALCONFIG \
    -u npm_config_update_notifier -u NPM_CONFIG_UPDATE_NOTIFIER \
    PATH="$first:$work/bin:$base" npm_config_registry=https://registry.test/ "$@" \
    bash scripts/setup.sh app >"$work/out" 2>"$work/err")
}

# A machine without Node.js and npm: apt is asked for curl, not for Debian's Node.js or npm; the
# newest Node.js 22 and npm 10 are placed, and npm ci runs on them, trusting the system's
# certificates; the front end's npm commands run on the placed pair too.
new_project
run_setup "$work/none" || fail "the set-up without node and npm failed: $(cat "$work/err")"
asked=$(sed -n 's/^apt-get install //p' "$log" | tr ' ' '\n' | grep -v '^-' || true)
grep -qx curl <<<"$asked" || fail "no node: apt was not asked for curl ($asked)"
! grep -qxE 'nodejs|npm' <<<"$asked" || fail "no node: apt was asked for Debian's Node.js or npm ($asked)"
placed="$project/.tools/node"
[ "$("$placed/bin/node" --version 2>/dev/null)" = v22.24.0 ] ||
  fail "no node: placed [$("$placed/bin/node" --version 2>&1)] instead of v22.24.0"
[ "$(cat "$placed/lib/node_modules/npm/version" 2>/dev/null)" = "npm 10.9.4" ] ||
  fail "no npm: placed [$(cat "$placed/lib/node_modules/npm/version" 2>&1)] instead of npm 10.9.4"
[ -x "$placed/bin/npm" ] && [ -x "$placed/bin/npx" ] && [ -f "$placed/LICENSE" ] ||
  fail "no npm: bin/npm, bin/npx or LICENSE missing in .tools/node/"
want="npm ci --no-audit --no-fund | node $placed/bin/node | extra $system_certificates | globalconfig none | update-notifier false"
grep -qxF "$want" "$log" || fail "no node: npm ci ran as [$(grep '^npm' "$log")] instead of [$want]"
(cd "$project/frontend" && env -u NODE_EXTRA_CA_CERTS -u npm_config_update_notifier \
  -u NPM_CONFIG_UPDATE_NOTIFIER PATH="$work/none:$base" bash ../scripts/npm.sh test) ||
  fail "npm.sh test with the placed pair failed"
want="npm test | node $placed/bin/node | extra $system_certificates | globalconfig none | update-notifier false"
grep -qxF "$want" "$log" || fail "npm.sh ran as [$(grep '^npm test' "$log")] instead of [$want]"
leftovers=$(find "$project/.tools" -mindepth 1 -maxdepth 1 ! -name node)
[ -z "$leftovers" ] || fail "left in .tools/: $leftovers"

# The user's own bundle wins over the system's.
new_project
run_setup "$work/none" NODE_EXTRA_CA_CERTS="$work/own.pem" || fail "the set-up with an own bundle failed: $(cat "$work/err")"
grep -q "^npm ci .*| extra $work/own.pem |" "$log" || fail "own bundle: npm ci ran as [$(grep '^npm' "$log")]"

# A system Node.js that is too old with its npm: only Node.js is placed, and the system's npm runs
# on it with the global configuration it reads on the system's node.
new_project
system="$work/system-18"
write_system "$system/bin" v18.19.0
mkdir -p "$system/etc" && echo "cafile=/etc/proxy.pem" >"$system/etc/npmrc"
run_setup "$system/bin" || fail "the set-up with Node.js 18 failed: $(cat "$work/err")"
[ ! -e "$placed/lib/node_modules/npm" ] || fail "Node.js 18 with npm: npm was placed as well"
want="npm ci --no-audit --no-fund | node $placed/bin/node | extra $system_certificates | globalconfig $system/etc/npmrc | update-notifier false"
grep -qxF "$want" "$log" || fail "Node.js 18 with npm: npm ci ran as [$(grep '^npm' "$log")] instead of [$want]"

# A fitting Node.js and npm: nothing is fetched, nothing placed, no curl asked of apt, no bundle.
new_project
system="$work/system-22"
write_system "$system" v22.12.0
run_setup "$system" || fail "the set-up with Node.js 22 failed: $(cat "$work/err")"
! grep -q '^curl' "$log" || fail "Node.js 22 with npm: the registry was asked [$(grep '^curl' "$log")]"
! grep -qx 'apt-get install.* curl.*' "$log" || fail "Node.js 22 with npm: apt was asked for curl"
[ ! -e "$project/.tools" ] || fail "Node.js 22 with npm: .tools/ was made"
grep -qxF "npm ci --no-audit --no-fund | node $system/node | extra none | globalconfig none | update-notifier false" "$log" ||
  fail "Node.js 22 with npm: npm ci ran as [$(grep '^npm' "$log")]"

# A fitting Node.js without npm: npm alone is placed and runs on the system's Node.js, which is
# left to its own certificates.
new_project
rm "$system/npm"
run_setup "$system" || fail "the set-up with Node.js 22 without npm failed: $(cat "$work/err")"
[ ! -e "$placed/bin/node" ] || fail "Node.js 22 without npm: a Node.js was placed"
grep -qxF "npm ci --no-audit --no-fund | node $system/node | extra none | globalconfig none | update-notifier false" "$log" ||
  fail "Node.js 22 without npm: npm ci ran as [$(grep '^npm' "$log")]"

# expect_one_line WHAT PATTERN: the set-up failed, saying one line that matches PATTERN.
expect_one_line() {
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qE "$2" "$work/err" ||
    fail "$1: said [$(cat "$work/err")] instead of one line matching [$2]"
}

# A download that does not match its integrity value: one line, and what was there stays (an
# earlier Node.js 22 too old to fit); nothing half-placed, no folder of the set-up's left.
new_project
write_node "$placed/bin/node" v22.1.0
cp -R "$registry" "$work/registry-kept"
write_node "$work/other/package/bin/node" v22.66.6
echo "license" >"$work/other/package/LICENSE"
for arch in x64 arm64; do
  tar -czf "$registry/node-linux-$arch/-/node-linux-$arch-22.24.0.tgz" -C "$work/other" package
done
if run_setup "$work/none"; then
  fail "a download that does not match its integrity value was accepted"
fi
expect_one_line "integrity mismatch" "node-linux-(x64|arm64)@22\.24\.0 .*does not match the integrity value"
[ "$("$placed/bin/node" --version)" = v22.1.0 ] || fail "integrity mismatch: the placed node was replaced"
[ "$(find "$project/.tools" -mindepth 1 | sort)" = "$(printf '%s\n' "$placed" "$placed/bin" "$placed/bin/node")" ] ||
  fail "integrity mismatch: .tools/ holds [$(find "$project/.tools" -mindepth 1)]"
rm -rf "$registry" && mv "$work/registry-kept" "$registry"

# A registry whose certificate does not verify for curl: one line naming the trust store.
new_project
touch "$work/curl-certificate"
run_setup "$work/none" && fail "a registry certificate that does not verify was accepted"
expect_one_line "curl certificate" "could not verify the certificate .*update-ca-certificates.*CURL_CA_BUNDLE"

# npm ci failing on a certificate: first one line naming the settings, then npm's own log.
new_project
touch "$work/npm-certificate"
run_setup "$work/none" && fail "npm ci failing on a certificate was taken for a success"
head -n 1 "$work/err" | grep -qE "NODE_EXTRA_CA_CERTS \(now $system_certificates\).*cafile" &&
  [ "$(sed -n 2p "$work/err")" = "npm error code SELF_SIGNED_CERT_IN_CHAIN" ] ||
  fail "npm certificate: said [$(cat "$work/err")]"

if ((failures)); then
  exit 1
fi
echo "node placement: all cases pass"
