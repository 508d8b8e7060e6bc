#!/usr/bin/env bash
# The password's store against a real Secret Service: a session bus of its
# own with a keyring daemon unlocked by the test, in a scratch home.
#   schluesselbund_test.sh TEST_BINARY
set -euo pipefail
programm=$1
for werkzeug in dbus-run-session gnome-keyring-daemon secret-tool; do
    command -v "$werkzeug" >/dev/null || { echo "skipped: no $werkzeug"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/home" "$scratch/run"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_DATA_HOME="$scratch/home/.local/share"
export ZEV_TEST_SCHLUESSELBUND=$(command -v secret-tool)
# The daemon ends with the session.
exec dbus-run-session -- bash -c '
    printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$0" --gtest_filter=PasswortTest.WithAKeyring*' "$programm"
