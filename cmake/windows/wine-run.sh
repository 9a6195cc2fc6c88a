#!/usr/bin/env bash
# Runs a Windows program under wine64 in a Wine prefix of its own
# (KELVRA_WINEPREFIX, else build/wine beside this checkout), made once with
# wineboot under a lock so parallel callers wait for it. Folders named in
# KELVRA_WINEPATH are searched for DLLs. The program's exit code is returned.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine=${KELVRA_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
export WINEPREFIX=${KELVRA_WINEPREFIX:-$here/../../build/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: console programs need neither, and nothing is downloaded.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPATH=${KELVRA_WINEPATH:-${WINEPATH:-}}
mkdir -p "$WINEPREFIX"
if [ ! -e "$WINEPREFIX/.kelvra-ready" ]; then
  (
    flock 9
    if [ ! -e "$WINEPREFIX/.kelvra-ready" ]; then
      "$wine" wineboot -i >/dev/null 2>&1 </dev/null
      touch "$WINEPREFIX/.kelvra-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
