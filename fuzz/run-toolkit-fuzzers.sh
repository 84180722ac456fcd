#!/usr/bin/env bash
# Runs each toolkit fuzz target for a bounded time and fails on a finding.
# Usage: fuzz/run-toolkit-fuzzers.sh BUILD_DIR SECONDS
#   BUILD_DIR  a build of the "native-asan" preset (e.g. build/native-asan), targets built
#   SECONDS    time per target (default 10)
# The seeds are in fuzz/corpus/<target>/, where there are any. A finding's input is kept in BUILD_DIR/fuzz-findings/;
# replay it with <target> <file>, and add it to the toolkit tests as a regression case.
set -euo pipefail

build_dir=${1:?usage: run-toolkit-fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fuzzing.sh"
targets=(toolkit_read_integer_fuzzer toolkit_read_real_fuzzer toolkit_float_text_fuzzer toolkit_choice_list_fuzzer)
require_programs "${targets[@]}"

side_by_side fuzz_from_seeds "${targets[@]}"
