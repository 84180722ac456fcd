#!/usr/bin/env bash
# Runs semval on every deliverable in a build: the 23 zol_<left>2<right>.sem modules (test-only
# modules are left out). A Windows build (semval.exe) runs under Wine. With --modules, the semval of
# BUILD_DIR checks the deliverables of another folder, e.g. the Linux semval on the 32-bit Windows
# modules of build/win32/bin, which it runs under emulation.
# Usage: scripts/run-semval.sh BUILD_DIR [--modules FOLDER] [semval options, e.g. --strictness 1]
# Exit code: semval's (0 when every check of every module passed), or 2 when nothing can be run.
set -euo pipefail

build_dir=${1:?usage: run-semval.sh BUILD_DIR [--modules FOLDER] [semval options]}
shift
bin="$build_dir/bin"
module_dir=$bin
if [[ ${1:-} == --modules ]]; then
  module_dir=${2:?run-semval: --modules needs a folder}
  shift 2
fi

shopt -s nullglob
modules=("$module_dir"/zol_g[ltbif]2g[ltbif].sem)
if [[ ${#modules[@]} -eq 0 ]]; then
  echo "run-semval: no deliverables in $module_dir" >&2
  exit 2
fi
echo "run-semval: ${#modules[@]} deliverable(s) in $module_dir"

if [[ -x "$bin/semval" ]]; then
  exec "$bin/semval" "${modules[@]}" "$@"
elif [[ -f "$bin/semval.exe" ]]; then
  export WINEDEBUG=-all
  exec "${ZOL_WINE_LOADER:-wine}" "$bin/semval.exe" "${modules[@]}" "$@"
else
  echo "run-semval: no semval program in $bin: build the semval target first" >&2
  exit 2
fi
