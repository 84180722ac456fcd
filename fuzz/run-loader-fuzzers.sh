#!/usr/bin/env bash
# Runs the module loader's fuzz targets for a bounded time each and fails on a finding (a crash, a
# sanitizer report, an escaped exception, a refusal that is not one line naming the file, a hang).
# Usage: fuzz/run-loader-fuzzers.sh BUILD_DIR SECONDS [MODULE_FOLDER]
#   BUILD_DIR      a build of the "native-asan" preset (e.g. build/native-asan), targets built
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

source "$here/fuzzing.sh"
require_programs "${targets[@]}" loader_fuzz_seeds

seeds="$work/seeds"
mkdir -p "$seeds"
"$build_dir/bin/loader_fuzz_seeds" "$seeds"
shopt -s nullglob
shipped=("$module_dir"/zol_*.sem)
((${#shipped[@]})) && cp "${shipped[@]}" "$seeds/"
echo "loader fuzz seeds: $(find "$seeds" -type f | wc -l) modules (${#shipped[@]} shipped ones from $module_dir)"

fuzz_target() {  # its corpus kept from run to run, seeded anew each run
  mkdir -p "$corpora/$1"
  fuzz "$1" "$build_dir/bin/$1" -timeout=20 "$corpora/$1" "$seeds"
}
side_by_side fuzz_target "${targets[@]}"
