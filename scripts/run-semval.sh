#!/usr/bin/env bash
# Runs semval on every deliverable in a build: the 23 zol_<left>2<right>.sem modules (test-only
# modules are left out). A Windows build (semval.exe) runs under Wine. With --modules, the semval of
# BUILD_DIR checks the deliverables of another folder, e.g. the Linux semval on the 32-bit Windows
# modules of build/win32/bin, which it runs under emulation.
# Usage: scripts/run-semval.sh BUILD_DIR [--modules FOLDER] [semval options, e.g. --strictness 1]
# Exit code: semval's (0 when every check of every module passed; the worst of the modules' when they
# run side by side), or 2 when nothing can be run.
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

# The modules are checked one semval each, ZOL_JOBS (default: the number of cores) at a time, and
# their reports shown in order; with --json, one semval writes the one file for all of them.
job_count=${ZOL_JOBS:-$(nproc 2>/dev/null || echo 1)}
one_process=0
for argument in "$@"; do
  if [[ $argument == --json ]]; then one_process=1; fi
done

if [[ -x "$bin/semval" ]]; then
  if ((one_process || job_count <= 1 || ${#modules[@]} == 1)); then
    exec "$bin/semval" "${modules[@]}" "$@"
  fi
  reports=$(mktemp -d)
  trap 'rm -rf "$reports"' EXIT
  for i in "${!modules[@]}"; do
    while (($(jobs -rp | wc -l) >= job_count)); do wait -n || true; done
    {
      module_status=0
      "$bin/semval" "${modules[$i]}" "$@" >"$reports/$i.out" 2>&1 || module_status=$?
      echo "$module_status" >"$reports/$i.status"
    } &
  done
  wait
  status=0
  passed=0
  for i in "${!modules[@]}"; do
    cat "$reports/$i.out"
    module_status=$(cat "$reports/$i.status" 2>/dev/null || echo 2)
    if ((module_status > status)); then status=$module_status; fi
    if ((module_status == 0)); then passed=$((passed + 1)); fi
  done
  echo "run-semval: $passed of ${#modules[@]} module(s) passed every check"
  exit "$status"
elif [[ -f "$bin/semval.exe" ]]; then
  export WINEDEBUG=-all
  exec "${ZOL_WINE_LOADER:-wine}" "$bin/semval.exe" "${modules[@]}" "$@"
else
  echo "run-semval: no semval program in $bin: build the semval target first" >&2
  exit 2
fi
