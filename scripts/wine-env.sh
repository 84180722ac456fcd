# Sourced by the build and test scripts: a Wine prefix of the project's own, and which Windows build
# this machine can run. Sets ZOL_WINDOWS_TEST_PRESET to win32 where 32-bit programs run (the
# deliverables themselves), else to win64 (the same sources as 64-bit Windows programs).
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wineprefix}
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompts when the prefix is made

if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  ZOL_WINDOWS_TEST_PRESET=win32
  zol_wine=/usr/lib/wine/wine
else
  ZOL_WINDOWS_TEST_PRESET=win64
  zol_wine=/usr/lib/wine/wine64
fi

export ZOL_WINE_LOADER=$zol_wine

prepare_wine_prefix() {
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "Preparing the Wine prefix in $WINEPREFIX (once)"
    mkdir -p "$WINEPREFIX"
    timeout 900 "$zol_wine" wineboot --init >/dev/null 2>&1 || true
    timeout 300 "${zol_wine%/*}/wineserver" --wait >/dev/null 2>&1 || true
  fi
}
