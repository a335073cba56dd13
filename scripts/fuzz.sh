#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (ASan, UBSan, libFuzzer) into build-fuzz and
# runs every target: first once over each of its seeds in tests/fuzz/corpus/<target>, then
# fuzzing for the given number of seconds from those seeds, the targets side by side. A crash,
# hang, leak or wrong answer stops that target and leaves the input that shows it next to the
# seeds, as tests/fuzz/corpus/<target>-crash-<hash> (or -timeout-, -leak-, -oom-); the script
# then fails. Inputs that reached new code are kept in build-fuzz/corpus/<target>.
# usage: scripts/fuzz.sh [seconds per target, default 60] [target...]
# FUZZ_JOBS sets how many targets run at once (default: the number of processors).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build_dir="$root/build-fuzz"
seed_root="$root/tests/fuzz/corpus"
jobs=${FUZZ_JOBS:-$(nproc)}

# The clang that scripts/setup.sh installs (Debian's clang, the distribution's own version), named
# by the folder it is installed in (/usr/lib/llvm-N/bin on Debian), and the llvm-symbolizer that
# goes with it, so that a finding's stack names functions, files and lines, not bare addresses.
setup="run \`bash scripts/setup.sh test\` (it installs Debian's clang, libclang-rt-dev and llvm)"
if ! command -v clang >/dev/null 2>&1; then
  echo "fuzz.sh: there is no clang; $setup" >&2
  exit 1
fi
clang_bin=$(dirname "$(readlink -f "$(command -v clang)")")
c_compiler="$clang_bin/clang" cxx_compiler="$clang_bin/clang++"
clang_version=$("$c_compiler" -dumpversion 2>/dev/null) || clang_version=unknown
# A scratch folder for this run, in memory where there is /dev/shm: first for a probe of clang,
# then for the targets' own files.
scratch=$(mktemp -d "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/dorvale-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
probe="$scratch/probe"
mkdir "$probe"
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, std::size_t) { return 0; }' \
  >"$probe/probe.cpp"
if ! "$cxx_compiler" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
  >/dev/null 2>&1; then
  echo "fuzz.sh: clang $clang_version ($clang_bin) cannot build a fuzz target: it lacks clang++ or the libFuzzer and sanitizer runtime; $setup" >&2
  exit 1
fi
rm -rf "$probe"
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
  # Where clang finds its own tools: beside it, then on PATH.
  ASAN_SYMBOLIZER_PATH=$("$c_compiler" -print-prog-name=llvm-symbolizer)
  if [[ $ASAN_SYMBOLIZER_PATH != */* || ! -x $ASAN_SYMBOLIZER_PATH ]]; then
    echo "fuzz.sh: clang $clang_version ($clang_bin) has no llvm-symbolizer, so a finding would name no code; $setup" >&2
    exit 1
  fi
  export ASAN_SYMBOLIZER_PATH
fi

# CMake cannot change the compiler of a build: one made with another clang (an earlier release's)
# starts afresh, keeping only the inputs found so far and the logs.
if [ -f "$build_dir/CMakeCache.txt" ] &&
  [ "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")" != "$cxx_compiler" ]; then
  find "$build_dir" -mindepth 1 -maxdepth 1 ! -name corpus ! -name logs -exec rm -rf {} +
fi

echo "== building the fuzz targets in $build_dir with clang $clang_version"
# -O1 as libFuzzer recommends; assertions stay on.
cmake -S "$root" -B "$build_dir" -DDORVALE_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
  -DDORVALE_BUILD_TESTS=OFF -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build "$build_dir" --target fuzz_targets --parallel "$(nproc)"

if (($# > 0)); then
  targets=("$@")
else
  targets=()
  for source in "$root"/tests/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

logs="$build_dir/logs"
mkdir -p "$logs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# Runs one target; its output goes to build-fuzz/logs/<target>.log.
run_target() {
  local target=$1
  local binary="$build_dir/tests/fuzz/fuzz_$target"
  local seeds="$seed_root/$target"
  local work="$build_dir/corpus/$target"
  local log="$logs/$target.log"
  mkdir -p "$work" "$scratch/$target"
  export DORVALE_FUZZ_SCRATCH="$scratch/$target"
  local options=(-artifact_prefix="$seed_root/$target-" -timeout=10 -rss_limit_mb=2048
                 -print_final_stats=1)
  {
    # Every seed once, whole (fuzzing cuts inputs to -max_len).
    if compgen -G "$seeds/*" >/dev/null; then
      "$binary" "${options[@]}" "$seeds"/* || return 1
    fi
    "$binary" "${options[@]}" -max_len=16384 -max_total_time="$seconds" "$work" "$seeds" || return 1
  } >"$log" 2>&1
}

echo "== fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time"
failed=()
running=0
for target in "${targets[@]}"; do
  if [ ! -x "$build_dir/tests/fuzz/fuzz_$target" ]; then
    echo "fuzz.sh: no fuzz target named $target" >&2
    exit 1
  fi
  while ((running >= jobs)); do
    wait -n || true
    running=$((running - 1))
  done
  rm -f "$logs/$target.status"
  (
    status=0
    run_target "$target" || status=$?
    echo "$status" >"$logs/$target.status"
  ) &
  running=$((running + 1))
done
wait

for target in "${targets[@]}"; do
  log="$logs/$target.log"
  # A run that could not reach the symbolizer counts as failed: its findings would name no code.
  if [ "$(cat "$logs/$target.status" 2>/dev/null)" = 0 ] &&
    ! grep -q 'invalid path to external symbolizer' "$log"; then
    stats=$(grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" | tail -2 |
      sed 's/^stat:://' | tr '\n' ' ')
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "$log" | tail -1)
    printf '%-22s ok      %s %s\n' "$target" "$coverage" "$stats"
  else
    printf '%-22s FAILED  (log: %s)\n' "$target" "$log"
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  for target in "${failed[@]}"; do
    echo "== $target"
    # A failing seed is named by the run's last "Running:" line; a new finding by the unit written.
    if [ "$(cat "$logs/$target.status" 2>/dev/null)" != 0 ]; then
      grep -E '^Running: ' "$logs/$target.log" | tail -1
    fi
    grep -E 'wrong answer|ERROR: |SUMMARY: |Test unit written to|runtime error|external symbolizer' \
      "$logs/$target.log" | head -8
  done
  exit 1
fi
