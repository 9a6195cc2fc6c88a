#!/usr/bin/env bash
# The Windows build's tests in one Wine session: the Wine prefix is made once,
# one wine server stays up for every test program (instead of starting anew
# for each), then kelvra-fit's output is compared with the Linux build's, also
# for files and folders with Greek and CJK names.
# usage: run_under_wine.sh WINDOWS_BUILD_DIR [LINUX_BUILD_DIR]
set -euo pipefail
windows=$(cd "$1" && pwd)
linux=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
wineserver=${KELVRA_WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}

export WINEPREFIX=$windows/wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
"$wineserver" -k 2>/dev/null || true   # a server left from a single run
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$windows/wine-run" cmd /c exit 0   # makes the prefix on first use

# A program that fails is run once more: under load Wine now and then fails to
# start a program at all (no output, exit within milliseconds), which says
# nothing of the program; a real failure fails both times.
ctest --test-dir "$windows" --output-on-failure -j 2 --repeat until-pass:2
if [ -n "$linux" ]; then
  python3 "$here/compare_with_linux.py" "$linux" "$windows"
  python3 "$here/check_names.py" "$linux" "$windows"
fi
