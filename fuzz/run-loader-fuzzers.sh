#!/usr/bin/env bash
# Runs the module loader's fuzz targets for a bounded time each and fails on a finding (a crash, a
# sanitizer report, an escaped exception, a refusal that is not one line naming the file, a hang).
# Usage: fuzz/run-loader-fuzzers.sh BUILD_DIR SECONDS [MODULE_FOLDER]
#   BUILD_DIR      a build of the "fuzz" preset (e.g. build/fuzz), targets built
#   SECONDS        time per target (default 20)
#   MODULE_FOLDER  shipped 32-bit modules to add to the seeds (default build/win32/bin, when it has any)
# The seeds are small modules that loader_fuzz_seeds makes with the loader tests' builder, and the
# shipped modules; the corpus each target grows is kept in BUILD_DIR/fuzz-corpus/<target>/. A
# finding's input is kept in BUILD_DIR/fuzz-findings/; replay it with <target> <file>, and add it to
# the loader tests as a refused file.
set -euo pipefail

build_dir=${1:?usage: run-loader-fuzzers.sh BUILD_DIR SECONDS [MODULE_FOLDER]}
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
module_dir=${3:-$here/../build/win32/bin}
targets=(pe_image_fuzzer loader_fuzzer)

for program in "${targets[@]}" loader_fuzz_seeds; do
  if [[ ! -x "$build_dir/bin/$program" ]]; then
    echo "missing $build_dir/bin/$program: build the fuzz preset first" >&2
    exit 2
  fi
done
findings="$build_dir/fuzz-findings"
corpora="$build_dir/fuzz-corpus"
mkdir -p "$findings" "$corpora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seeds="$work/seeds"
mkdir -p "$seeds"
"$build_dir/bin/loader_fuzz_seeds" "$seeds"
shopt -s nullglob
shipped=("$module_dir"/zol_*.sem)
((${#shipped[@]})) && cp "${shipped[@]}" "$seeds/"
echo "loader fuzz seeds: $(find "$seeds" -type f | wc -l) modules (${#shipped[@]} shipped ones from $module_dir)"

fuzz_target() {  # fuzz_target NAME: exits 1 on a finding, its log and input kept
  local target=$1 corpus="$corpora/$1"
  mkdir -p "$corpus"
  if ! "$build_dir/bin/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "$corpus" "$seeds" >"$work/$target.log" 2>&1; then
    echo "== $target, $seconds s: FINDING; input kept in $findings/"
    tail -n 40 "$work/$target.log"
    return 1
  fi
  echo "== $target, $seconds s, corpus of $(find "$corpus" -type f | wc -l) inputs:" \
    "$(grep -E '^stat::number_of_executed_units' "$work/$target.log" || true)"
}

# Both targets side by side: the step takes the time of one.
pids=()
for target in "${targets[@]}"; do
  fuzz_target "$target" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit $status
