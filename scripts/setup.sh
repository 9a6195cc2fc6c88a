#!/usr/bin/env bash
# Installs the Debian packages a make target needs, when missing:
#   scripts/setup.sh [TARGET...]     TARGET: fit test windows web asan bench ci (default: test)
#   scripts/setup.sh --list TARGET   prints the target's packages, one a line
# As root it runs apt-get itself; otherwise it prints the command and stops.
# Each list holds what its target adds; a target also takes the lists it
# builds on (see `needs`), so every package is named once.
set -euo pipefail

# Fitting: the library, kelvra-pack, the data file and kelvra-fit.
fit=(cmake g++ make nlohmann-json3-dev libcli11-dev)
# The test suite (C++ and Python), the packaging tests and the docs test.
test=(libgtest-dev libgmock-dev pkg-config git
  pybind11-dev python3-dev python3-numpy python3-pytest
  python3-pandas python3-matplotlib python3-dask python3-distributed
  python3-venv python3-pip python3-setuptools python3-wheel)
# The Windows build (GoogleTest built from Debian's sources) and Wine to run it.
windows=(g++-mingw-w64-x86-64-posix googletest wine64 python3)
# The fitting page: emscripten, Node.js for its tests and Chromium for the
# browser test (whose npm packages setup installs from web/package-lock.json);
# poppler-utils reads the text of the report PDF it prints.
web=(emscripten node-acorn nodejs chromium poppler-utils)
# The sanitizer builds: GCC's own runtimes come with g++; the fuzz targets
# need clang with its libFuzzer runtime.
asan=(clang libclang-rt-14-dev)
# Benchmarks, their ratio script and the instruction counts.
bench=(libbenchmark-dev python3 valgrind)
# CI runs every target, valgrind's memcheck and clang-tidy (scripts/tidy.sh).
ci=(clang-tidy)

needs() {
  case $1 in
    fit) echo fit ;;
    test) echo fit test ;;
    windows) echo fit test windows ;;
    web) echo fit test web ;;
    asan) echo fit test asan ;;
    bench) echo fit bench ;;
    ci) echo fit test windows web asan bench ci ;;
    *) echo "setup: unknown target '$1' (fit test windows web asan bench ci)" >&2; return 1 ;;
  esac
}

# The packages of the targets named, each once, in list order.
packages_of() {
  local target list names seen=" "
  for target in "$@"; do
    for list in $(needs "$target"); do
      names="${list}[@]"
      for p in ${!names+"${!names}"}; do
        case $seen in *" $p "*) continue ;; esac
        seen+="$p "
        echo "$p"
      done
    done
  done
}

list_only=0
if [ "${1:-}" = "--list" ]; then
  list_only=1
  shift
fi
targets=("${@:-test}")
for t in "${targets[@]}"; do needs "$t" >/dev/null; done
if [ $list_only -eq 1 ]; then
  packages_of "${targets[@]}"
  exit 0
fi
mapfile -t packages < <(packages_of "${targets[@]}")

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
  case " ${targets[*]} " in *" web "* | *" ci "*) ;; *) return 0 ;; esac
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
  echo "run:   sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
