#!/usr/bin/env bash
# Builds every deliverable for both targets (the 32-bit Windows .sem files that patch authors install,
# and the Linux .sem files the tools and tests use), then shows two modules at work through semhost.
# Installs what is missing first (see scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${ZOL_JOBS:-$(nproc)}

for preset in native win32; do
  echo "==== building $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
if [[ -f build/win32/CPackConfig.cmake ]]; then
  (cd build/win32 && cpack -G ZIP >/dev/null && ls -1 "$PWD"/zol-converters-*-win32.zip)
fi

echo
echo "==== demonstration: a float driving an integer, rounding up, with feedback"
build/native/bin/semhost build/native/bin/zol_gf2gi.sem \
  set "Rounding Mode" "Round Up" set "Passing Mode" "L->R w/FB" set Float 2.1
if [[ -f build/native/bin/zol_gl2gt.sem && -f build/native/bin/zol_gt2gl.sem ]]; then
  echo
  echo "==== demonstration: a list defined by one converter, read by another"
  build/native/bin/semhost build/native/bin/zol_gl2gt.sem build/native/bin/zol_gt2gl.sem \
    wire 1:List 2:List set "2:Interpret Text" true set 2:Text three set 1:List 7
fi

echo
echo "The Windows modules are in build/win32/bin:"
ls -1 build/win32/bin/zol_*.sem | grep -v zol_probe || true
