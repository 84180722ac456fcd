#!/usr/bin/env bash
# Runs the module fuzz target for a bounded time on every deliverable, and fails on a finding (a
# crash, a sanitizer report, a leak, or a broken rule of conduct towards the host).
# Usage: fuzz/run-module-fuzzers.sh BUILD_DIR SECONDS
#   BUILD_DIR  a build of the "native-asan" preset (e.g. build/native-asan), module_fuzzer and the modules built
#   SECONDS    time per module (default 10)
# The corpus each module grows is kept in BUILD_DIR/fuzz-corpus/<module>/, so that the next run starts
# where this one stopped. A finding's input is kept in BUILD_DIR/fuzz-findings/; replay it with
#   ZOL_FUZZ_MODULE=BUILD_DIR/bin/<module>.sem BUILD_DIR/bin/module_fuzzer <file>
set -euo pipefail

build_dir=${1:?usage: run-module-fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:-10}

here=$(cd "$(dirname "$0")" && pwd)
source "$here/fuzzing.sh"
require_programs module_fuzzer
shopt -s nullglob
libraries=("$build_dir"/bin/zol_g[ltbif]2g[ltbif].sem)
if [[ ${#libraries[@]} -eq 0 ]]; then
  echo "no deliverables in $build_dir/bin: build the native-asan preset first" >&2
  exit 2
fi

fuzz_module() {  # fuzz_module LIBRARY: its corpus kept from run to run
  local module
  module=$(basename "$1" .sem)
  mkdir -p "$corpora/$module"
  fuzz "$module" env ZOL_FUZZ_MODULE="$1" "$build_dir/bin/module_fuzzer" -timeout=10 -max_len=4096 "$corpora/$module"
}
side_by_side fuzz_module "${libraries[@]}"
