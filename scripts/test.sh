#!/usr/bin/env bash
# Runs every test: native, native under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz
# targets for a bounded time (the module loader's after the Windows build, whose modules seed them),
# the semval validator on every deliverable, the Windows build under Wine, and the shipped 32-bit
# modules themselves under emulation (module tests, semval, module reference). Each program is
# compiled once for each compiler it must pass: the native build is the whole tree with GCC at -O3,
# as a packager builds it; the sanitizer build is the whole tree with clang, and holds the fuzz
# targets too. Every preset makes warnings errors. Installs what is missing first (see
# scripts/setup.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
source scripts/wine-env.sh

jobs=${ZOL_JOBS:-$(nproc)}
# semval draws its values and event sequences from a seed. The test command keeps one, so that a
# run repeats; ZOL_SEMVAL_SEED=random (or any number) explores others, as a developer should.
semval_seed=${ZOL_SEMVAL_SEED:-1}
[[ $semval_seed == random ]] && semval_seed=$((RANDOM * 32768 + RANDOM))
failed=()
step() {  # step NAME COMMAND...: runs a step, remembers a failure, goes on
  local name=$1
  shift
  echo
  echo "==== $name"
  local started=$SECONDS
  if "$@"; then
    echo "==== $name: passed ($((SECONDS - started)) s)"
  else
    echo "==== $name: FAILED ($((SECONDS - started)) s)"
    failed+=("$name")
  fi
}
configure_and_build() {  # configure_and_build PRESET
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}
build_modules() {  # build_modules PRESET: the shipped modules and the test-only ones, nothing else
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs" --target all_modules
}
build_tools_zip() {  # the win32 tools, both zips made and checked
  cmake --build --preset win32 -j "$jobs" --target tools && ctest --preset win32 -R tools_zip --no-tests=error
}
run_ctest() {  # run_ctest PRESET
  ctest --preset "$1" -j "$jobs"
}

step "native build" configure_and_build native
step "native tests" run_ctest native
# Allocation failure at every point and a failing host, on every deliverable (semval's own operator
# new makes the modules' allocations fail natively).
step "semval fault checks (native)" scripts/run-semval.sh build/native --seed "$semval_seed" \
  --check allocation-failure --check failing-host-requests
step "sanitizer build (clang, with the fuzz targets)" configure_and_build native-asan
step "sanitizer tests" run_ctest native-asan
if [[ -x scripts/run-semval.sh ]]; then
  step "semval (sanitizers)" scripts/run-semval.sh build/native-asan --seed "$semval_seed"
fi
# The module fuzzer runs on each of the 23 deliverables, 8 s each, one per core.
for runner in fuzz/run-*-fuzzers.sh; do
  [[ $runner == */run-loader-fuzzers.sh ]] && continue  # after the Windows build, whose modules are its seeds
  seconds=${ZOL_FUZZ_SECONDS:-10}
  [[ $runner == */run-module-fuzzers.sh ]] && seconds=${ZOL_MODULE_FUZZ_SECONDS:-8}
  [[ -x $runner ]] && step "fuzzing: $(basename "$runner" .sh)" "$runner" build/native-asan "$seconds"
done

prepare_wine_prefix
if [[ $ZOL_WINDOWS_TEST_PRESET == win32 ]]; then
  step "Windows build (i686)" configure_and_build win32
else
  step "Windows modules build (i686)" build_modules win32
  echo
  echo "This machine cannot execute 32-bit programs, so 32-bit Wine cannot run here."
  echo "The i686 deliverables are checked from their files; the Windows tests run as 64-bit"
  echo "Windows programs built from the same sources under 64-bit Wine."
  step "Windows deliverables imports and exports" ctest --preset win32 -R deliverable_imports
  # The 32-bit semhost.exe and semval.exe and their zip, checked from the files (no Wine needed).
  step "Windows tools (i686) and their zip" build_tools_zip
  step "Windows build (x86_64)" configure_and_build win64
fi
# What patch authors install: every shipped i686 module, stripped, at most 96 KiB.
step "Windows deliverables sizes (i686, at most 96 KiB each)" ctest --preset win32 -R deliverable_sizes --no-tests=error
step "Windows tests under Wine ($ZOL_WINDOWS_TEST_PRESET)" run_ctest "$ZOL_WINDOWS_TEST_PRESET"
# The module loader on hostile bytes, seeded with modules of its own and the i686 deliverables just built.
step "fuzzing: run-loader-fuzzers" fuzz/run-loader-fuzzers.sh build/native-asan "${ZOL_LOADER_FUZZ_SECONDS:-20}" build/win32/bin
if [[ -x scripts/run-semval.sh ]]; then
  step "semval (Windows, under Wine)" scripts/run-semval.sh "build/$ZOL_WINDOWS_TEST_PRESET" --strictness 1 \
    --seed "$semval_seed"
fi

# What patch authors install, run on every machine: the i686 modules of build/win32 in the Linux
# stand-in host's x86-32 emulator. The module tests, the module reference (which must come out
# byte for byte as docs/modules.md) and semval; also the tools' Debian package, built, unpacked and
# its semval run on a shipped module.
step "i686 modules under emulation: module tests and reference" run_ctest i686
if [[ -x scripts/run-semval.sh ]]; then
  step "semval (i686 modules under emulation)" scripts/run-semval.sh build/native --modules build/win32/bin --seed "$semval_seed"
fi

echo
if ((${#failed[@]})); then
  echo "Failed steps: ${failed[*]}"
  exit 1
fi
echo "All test steps passed."
