#!/usr/bin/env bash
# Runs a Windows test from a copy of the clone below a folder that only its
# owner may enter (mode 700, as root's home or a mktemp -d folder are), so that
# the test shows it needs no clone that others can reach.
#   privat.sh TEST BUILD_DIR SOURCE_DIR
set -euo pipefail
test=$1
build=$2
src=$3
. "$src/tests/helpers.sh"
privat=$(mktemp -d)
trap 'rm -rf "$privat"' EXIT
chmod 700 "$privat"
mkdir -p "$privat/clone/build-win"
cp -r "$src/tools" "$src/tests" "$privat/clone/"
cp "$build"/*.exe "$privat/clone/build-win/"
cp "$build"/*.dll "$privat/clone/build-win/" 2>/dev/null || true
cd "$privat/clone/build-win"
status=0
"$privat/clone/tests/windows/$test" "$privat/clone/build-win" "$privat/clone" || status=$?
cd /
exit "$status"
