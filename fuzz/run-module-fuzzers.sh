#!/usr/bin/env bash
# Runs the module fuzz target for a bounded time on every deliverable, and fails on a finding (a
# crash, a sanitizer report, a leak, or a broken rule of conduct towards the host).
# Usage: fuzz/run-module-fuzzers.sh BUILD_DIR SECONDS
#   BUILD_DIR  a build of the "fuzz" preset (e.g. build/fuzz), module_fuzzer and the modules built
#   SECONDS    time per module (default 10)
# The corpus each module grows is kept in BUILD_DIR/fuzz-corpus/<module>/, so that the next run starts
# where this one stopped. A finding's input is kept in BUILD_DIR/fuzz-findings/; replay it with
#   ZOL_FUZZ_MODULE=BUILD_DIR/bin/<module>.sem BUILD_DIR/bin/module_fuzzer <file>
set -euo pipefail

build_dir=${1:?usage: run-module-fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:-10}

program="$build_dir/bin/module_fuzzer"
if [[ ! -x "$program" ]]; then
  echo "missing $program: build the fuzz preset first" >&2
  exit 2
fi
shopt -s nullglob
libraries=("$build_dir"/bin/zol_g[ltbif]2g[ltbif].sem)
if [[ ${#libraries[@]} -eq 0 ]]; then
  echo "no deliverables in $build_dir/bin: build the fuzz preset first" >&2
  exit 2
fi
findings="$build_dir/fuzz-findings"
corpora="$build_dir/fuzz-corpus"
mkdir -p "$findings" "$corpora"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One fuzzer per core (ZOL_JOBS overrides): each module is fuzzed for its full time, and the step
# takes the total divided by the cores.
jobs=${ZOL_JOBS:-$(nproc)}
fuzz_module() {  # fuzz_module LIBRARY: exits 1 on a finding, its log and input kept
  local library=$1 module corpus
  module=$(basename "$library" .sem)
  corpus="$corpora/$module"
  mkdir -p "$corpus"
  if ! ZOL_FUZZ_MODULE="$library" "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/$module-" "$corpus" >"$work/$module.log" 2>&1; then
    echo "== module_fuzzer on $module, $seconds s: FINDING; input kept in $findings/"
    tail -n 40 "$work/$module.log"
    return 1
  fi
  echo "== module_fuzzer on $module, $seconds s, corpus of $(find "$corpus" -type f | wc -l) inputs:" \
    "$(grep -E '^stat::number_of_executed_units' "$work/$module.log" || true)"
}

failed=()
declare -A running=()
finish_one() {  # waits for any running fuzzer and records its verdict
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  ((status == 0)) || failed+=("${running[$pid]}")
  unset "running[$pid]"
}
for library in "${libraries[@]}"; do
  while ((${#running[@]} >= jobs)); do finish_one; done
  fuzz_module "$library" &
  running[$!]=$(basename "$library" .sem)
done
while ((${#running[@]})); do finish_one; done
if ((${#failed[@]})); then
  echo "findings in: ${failed[*]}" >&2
  exit 1
fi
