#!/usr/bin/env bash
# Runs the module fuzz target for a bounded time on one module of each family, and fails on the first
# finding (a crash, a sanitizer report, a leak, or a broken rule of conduct towards the host).
# Usage: fuzz/run-module-fuzzers.sh BUILD_DIR SECONDS
#   BUILD_DIR  a build of the "fuzz" preset (e.g. build/fuzz), module_fuzzer and the modules built
#   SECONDS    time per module (default 10)
# A finding's input is kept in BUILD_DIR/fuzz-findings/; replay it with
#   ZOL_FUZZ_MODULE=BUILD_DIR/bin/<module>.sem BUILD_DIR/bin/module_fuzzer <file>
set -euo pipefail

build_dir=${1:?usage: run-module-fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:-10}
# One module per family: list, translation table, text and scalar converters.
modules=(zol_gl2gt zol_gt2gt zol_gt2gi zol_gf2gi)

program="$build_dir/bin/module_fuzzer"
if [[ ! -x "$program" ]]; then
  echo "missing $program: build the fuzz preset first" >&2
  exit 2
fi
findings="$build_dir/fuzz-findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for module in "${modules[@]}"; do
  library="$build_dir/bin/$module.sem"
  if [[ ! -f "$library" ]]; then
    echo "missing $library: build the fuzz preset first" >&2
    exit 2
  fi
  corpus="$work/$module"
  mkdir -p "$corpus"
  echo "== module_fuzzer on $module, $seconds s"
  if ! ZOL_FUZZ_MODULE="$library" "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/$module-" "$corpus" >"$work/$module.log" 2>&1; then
    tail -n 40 "$work/$module.log" >&2
    echo "FINDING in $module; input kept in $findings/" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$work/$module.log" || true
  fi
done
exit $status
