#!/usr/bin/env bash
# Runs the tools' fuzz targets (semhost's patch reader) for a bounded time each and fails on the first
# finding.
# Usage: fuzz/run-tools-fuzzers.sh BUILD_DIR SECONDS
#   BUILD_DIR  a build of the "fuzz" preset (e.g. build/fuzz), targets built
#   SECONDS    time per target (default 10)
# A finding's input is kept in BUILD_DIR/fuzz-findings/; replay it with <target> <file>, and add it to
# the patch file tests as a damaged patch.
set -euo pipefail

build_dir=${1:?usage: run-tools-fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
targets=(
  patch_file_fuzzer
)

findings="$build_dir/fuzz-findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for target in "${targets[@]}"; do
  program="$build_dir/bin/$target"
  if [[ ! -x "$program" ]]; then
    echo "missing $program: build the fuzz preset first" >&2
    exit 2
  fi
  corpus="$work/$target"
  mkdir -p "$corpus"
  seeds=()
  [[ -d "$here/corpus/$target" ]] && seeds+=("$here/corpus/$target")
  echo "== $target, $seconds s"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "$corpus" "${seeds[@]}" >"$work/$target.log" 2>&1; then
    tail -n 40 "$work/$target.log" >&2
    echo "FINDING in $target; input kept in $findings/" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$work/$target.log" || true
  fi
done
exit $status
