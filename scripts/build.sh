#!/usr/bin/env bash
# Builds what a release hands out: the 32-bit Windows .sem files and the zip that holds them with their
# documents (for patch authors), and the tools for module developers, semval and semhost, as a zip of
# the 32-bit Windows programs and a Debian package of the Linux ones. Then shows two modules at work
# through semhost, for which it builds the three Linux modules it loads. The test programs are left to
# scripts/test.sh: the i686 ones cannot run on every machine, and building them would double the time.
# Installs what is missing first (see scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${ZOL_JOBS:-$(nproc)}
# "tools": semhost and semval with what their package holds beside them (manual pages, read-me).
demonstration_targets=(tools zol_gf2gi zol_gl2gt zol_gt2gl)

echo "==== building the Windows deliverables and tools (i686)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs" --target deliverables tools
# One zip for patch authors, one of the tools for module developers.
(cd build/win32 && cpack -G ZIP >/dev/null && ls -1 "$PWD"/zol-converters-*-win32.zip "$PWD"/zol-tools-*-win32.zip)

echo
echo "==== building semhost, semval and the modules of the demonstration (Linux)"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target "${demonstration_targets[@]}"
(cd build/native && cpack -G DEB >/dev/null && ls -1 "$PWD"/zol-tools_*.deb)

echo
echo "==== demonstration: a float driving an integer, rounding up, with feedback"
build/native/bin/semhost build/native/bin/zol_gf2gi.sem \
  set "Rounding Mode" "Round Up" set "Passing Mode" "L->R w/FB" set Float 2.1
echo
echo "==== demonstration: a list defined by one converter, read by another"
build/native/bin/semhost build/native/bin/zol_gl2gt.sem build/native/bin/zol_gt2gl.sem \
  wire 1:List 2:List set "2:Interpret Text" true set 2:Text three set 1:List 7

echo
echo "The Windows modules are in build/win32/bin:"
ls -1 build/win32/bin/zol_g?2g?.sem  # the converters, never a test-only module
