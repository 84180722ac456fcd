#!/usr/bin/env bash
# The stripped size of every Windows deliverable, next to the smallest DLL that the same toolchain
# makes for the same two exports, and against the 96 KiB that each .sem may take.
#
#   scripts/library-sizes.sh [BUILD_DIR]
#
# BUILD_DIR (default build/win32) is an i686 build: cmake --preset win32 && cmake --build --preset win32.
# Each .sem is stripped again on a copy, so that the figure is the stripped size whatever the build did.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win32}
prefix=i686-w64-mingw32
limit=$((96 * 1024))

shopt -s nullglob
modules=()
for file in "$build"/bin/zol_*.sem; do
  # The test-only modules (the framework's probes, semval's misbehaving and fault modules, the
  # baseline) never ship.
  case $(basename "$file" .sem) in
    zol_probe | zol_hook_journal | zol_misbehaving | zol_half_built | zol_null_text | zol_leaky | zol_restored_crash | \
      zol_baseline) continue ;;
  esac
  modules+=("$file")
done
if ((${#modules[@]} == 0)); then
  echo "no deliverables in $build/bin; build them first: cmake --preset win32 && cmake --build --preset win32" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The least the toolchain can make: a DLL that exports the two functions and does nothing, linked as
# the deliverables are (static runtime, stripped, undecorated names).
cat >"$work/smallest.cpp" <<'SOURCE'
#include <cstdint>
extern "C" __declspec(dllexport) int32_t __cdecl getModuleProperties(int32_t, void*) { return 0; }
extern "C" __declspec(dllexport) void* __cdecl makeModule(int32_t, int32_t, void*, void*) { return nullptr; }
SOURCE
"$prefix-g++-posix" -Os -shared -static -s -Wl,--kill-at -o "$work/smallest.dll" "$work/smallest.cpp"
smallest=$(stat -c %s "$work/smallest.dll")

stripped_size() {  # stripped_size FILE
  cp "$1" "$work/copy"
  "$prefix-strip" "$work/copy"
  stat -c %s "$work/copy"
}

echo "Stripped sizes of the i686 deliverables in $build/bin (limit 96 KiB = $limit bytes)."
echo "The smallest DLL with the same two exports, from the same toolchain: $smallest bytes."
echo
echo "| module | bytes | KiB | over the smallest DLL | within 96 KiB |"
echo "|---|---:|---:|---:|---|"
over=0
for file in "${modules[@]}"; do
  size=$(stripped_size "$file")
  within=yes
  if ((size > limit)); then
    within="no (+$((size - limit)) bytes)"
    over=$((over + 1))
  fi
  kibibytes=$(awk -v bytes="$size" 'BEGIN { printf "%.1f", bytes / 1024 }')
  printf '| %s | %d | %s | %d | %s |\n' "$(basename "$file" .sem)" "$size" "$kibibytes" $((size - smallest)) "$within"
done
echo
echo "${#modules[@]} modules, $over over the limit."
