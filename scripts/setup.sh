#!/usr/bin/env bash
# Makes sure this Debian machine has what the build and the tests need. Installs what is missing when
# run as root (or with sudo available); otherwise stops and names the packages.
set -euo pipefail

needs_i386=0
missing=()
want() {  # want PACKAGE TEST...: the package is missing when the test fails
  local package=$1
  shift
  if ! "$@" >/dev/null 2>&1; then missing+=("$package"); fi
}
have_command() { command -v "$1"; }
have_file() { test -e "$1"; }
have_package() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

want cmake have_command cmake
want ninja-build have_command ninja
want g++ have_command g++
want clang have_command clang++
want libclang-rt-14-dev have_package libclang-rt-14-dev
want googletest have_file /usr/src/googletest/CMakeLists.txt
want libgtest-dev have_package libgtest-dev
want libgmock-dev have_package libgmock-dev
want libbenchmark-dev have_package libbenchmark-dev
want valgrind have_command valgrind
want libunicorn-dev have_package libunicorn-dev
want g++-mingw-w64-i686 have_command i686-w64-mingw32-g++-posix
want g++-mingw-w64-x86-64 have_command x86_64-w64-mingw32-g++-posix
want binutils-mingw-w64-i686 have_command i686-w64-mingw32-objdump
want zip have_command zip
# The tools' Debian package (dpkg-shlibdeps finds its Depends) and its compressed manual pages; the
# manual pages' check (groff); the JUnit report's checks (xmllint, and libxml2 for the test program).
want dpkg-dev have_command dpkg-shlibdeps
want gzip have_command gzip
want groff-base have_command groff
want libxml2-utils have_command xmllint
want libxml2-dev have_file /usr/include/libxml2/libxml/parser.h
want wine have_command wine
want wine64 have_file /usr/lib/wine/wine64
if ! have_package wine32:i386; then
  missing+=("wine32:i386")
  needs_i386=1
fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo="sudo"
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root:" >&2
    ((needs_i386)) && echo "  dpkg --add-architecture i386 && apt-get update" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

echo "Installing: ${missing[*]}"
if ((needs_i386)) && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
