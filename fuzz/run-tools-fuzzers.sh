#!/usr/bin/env bash
# Runs the tools' fuzz targets (semhost's patch reader) for a bounded time each and fails on a
# finding.
# Usage: fuzz/run-tools-fuzzers.sh BUILD_DIR SECONDS
#   BUILD_DIR  a build of the "native-asan" preset (e.g. build/native-asan), targets built
#   SECONDS    time per target (default 10)
# A finding's input is kept in BUILD_DIR/fuzz-findings/; replay it with <target> <file>, and add it to
# the patch file tests as a damaged patch.
set -euo pipefail

build_dir=${1:?usage: run-tools-fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fuzzing.sh"
targets=(patch_file_fuzzer)
require_programs "${targets[@]}"

side_by_side fuzz_from_seeds "${targets[@]}"
