#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over the library, the client
# layer and the tools, from a configured build's compile_commands.json.
#   scripts/tidy.sh [BUILD_DIR]   (default build/default); any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (configure first)" >&2; exit 1; }
git ls-files 'src/*.cpp' 'client/*.cpp' 'tools/*.cpp' \
  | xargs -P "$(nproc)" -n 8 clang-tidy -p "$build" --quiet 2>/dev/null
echo "tidy: clean"
