#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# As root it runs apt-get itself; otherwise it prints the command and stops.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev
  pybind11-dev python3-dev python3-numpy python3-pytest
  python3-pandas python3-matplotlib python3-dask python3-distributed
  python3-venv python3-pip python3-setuptools python3-wheel
  clang clang-tidy libclang-rt-14-dev valgrind librsvg2-bin
  g++-mingw-w64-x86-64-posix wine64 googletest
  emscripten node-acorn nodejs chromium poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The page's browser test drives Chromium with npm packages (web/package.json,
# pinned by its lock file), installed into web/node_modules once per lock file.
# npm comes with Node.js (Debian's npm package where Node.js is Debian's).
install_npm_packages() {
  local web stamp
  web="$(cd "$(dirname "$0")/.." && pwd)/web"
  stamp="$web/node_modules/.installed-lock.json"
  [ -f "$web/package-lock.json" ] || return 0
  cmp -s "$web/package-lock.json" "$stamp" 2>/dev/null && return 0
  if ! command -v npm >/dev/null; then
    echo "setup: npm is missing (install Debian's npm, or Node.js with npm)" >&2
    exit 1
  fi
  echo "setup: npm ci in web/" >&2
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$web/package-lock.json" "$stamp"
}

if [ ${#missing[@]} -eq 0 ]; then
  install_npm_packages
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  install_npm_packages
else
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "run:   sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
