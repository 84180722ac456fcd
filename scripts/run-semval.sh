#!/usr/bin/env bash
# Runs semval on every deliverable in a build: the 23 zol_<left>2<right>.sem modules (test-only
# modules are left out). A Windows build (semval.exe) runs under Wine.
# Usage: scripts/run-semval.sh BUILD_DIR [semval options, e.g. --strictness 1 --json out.json]
# Exit code: semval's (0 when every check of every module passed), or 2 when nothing can be run.
set -euo pipefail

build_dir=${1:?usage: run-semval.sh BUILD_DIR [semval options]}
shift
bin="$build_dir/bin"

shopt -s nullglob
modules=("$bin"/zol_g[ltbif]2g[ltbif].sem)
if [[ ${#modules[@]} -eq 0 ]]; then
  echo "run-semval: no deliverables in $bin" >&2
  exit 2
fi
echo "run-semval: ${#modules[@]} deliverable(s) in $bin"

if [[ -x "$bin/semval" ]]; then
  exec "$bin/semval" "${modules[@]}" "$@"
elif [[ -f "$bin/semval.exe" ]]; then
  export WINEDEBUG=-all
  exec "${ZOL_WINE_LOADER:-wine}" "$bin/semval.exe" "${modules[@]}" "$@"
else
  echo "run-semval: no semval program in $bin: build the semval target first" >&2
  exit 2
fi
