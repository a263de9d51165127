#!/usr/bin/env bash
# Checks the style of the tree: clang-format (no changes needed) and clang-tidy (no findings).
# Needs a configured debug build for its compile commands.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files 'src/*.cpp' 'src/*.h' 'devserver/*.cpp' 'devserver/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'fuzz/*.cpp')
clang-format --dry-run --Werror $files
run-clang-tidy-14 -p build/debug -quiet -extra-arg=-Wno-unknown-warning-option 'src/.*\.cpp' 'devserver/.*\.cpp' >/dev/null
echo "style clean"
