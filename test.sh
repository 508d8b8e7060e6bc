#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite headless: the
# fuzzers for a short while, the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the suite under ThreadSanitizer, then the suite
# in the normal build, then the
# Windows program cross-built and tested under wine (ZEV_SKIP_WINDOWS=1 skips
# that for a quick local run; CI never sets it).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
. tools/scripts/deps.sh
# The exports are checked by readers the program did not write: openpyxl for
# the workbook, chromium and poppler's pdftotext for the report, Jinja2 (the
# template engine Home Assistant renders with) for the discovery's templates; a keyring
# daemon on a session bus of the test's own for the broker's password, and a
# notification daemon on one for the desktop notifications.
zev_install_deps "${ZEV_BUILD_PACKAGES[@]}" libgtest-dev xvfb xauth clang libclang-rt-14-dev python3 libx11-6 \
    dpkg-dev file desktop-file-utils xdotool python3-openpyxl python3-jinja2 chromium poppler-utils \
    mosquitto mosquitto-clients openssl dbus-daemon dunst gnome-keyring libsecret-tools \
    lintian man-db bsdextrautils util-linux

jobs=$(nproc)
# Most tests wait (for a broker, a timer, wine) more than they compute, and
# each window test has a display of its own: twice as many as there are cores.
test_jobs=$((2 * jobs))
# Each stage says how long it took.
stage_start=$SECONDS
stage() {
    if [ -n "${stage_name:-}" ]; then echo "== $stage_name: $((SECONDS - stage_start)) s"; fi
    stage_name=$1
    stage_start=$SECONDS
    echo "== $1"
}
# The Windows libraries are cached in the real home, not the scratch one below.
export ZEV_WIN_CACHE=${ZEV_WIN_CACHE:-$HOME/.cache/zev-win}

# Quiet, reproducible GTK under Xvfb, and text handling that must not rely on the locale.
export LANG=C LC_ALL=C NO_AT_BRIDGE=1 GTK_MODULES= GSETTINGS_BACKEND=memory GIO_USE_VFS=local
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

stage "fuzzers (clang, libFuzzer, AddressSanitizer)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZEV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$jobs"
for f in fuzz_directory fuzz_report fuzz_logfile fuzz_empfang; do
    mkdir -p "$scratch/corpus-$f"
    build-fuzz/tests/fuzz/$f -max_total_time="${ZEV_FUZZ_SECONDS:-20}" -print_final_stats=0 \
        "$scratch/corpus-$f" "$root/tests/fuzz/seeds/$f" 2>"$scratch/$f.log" \
        || { tail -50 "$scratch/$f.log"; echo "fuzzer $f failed"; exit 1; }
    echo "$f: $(grep -E '^Done|^#[0-9]+.*DONE' "$scratch/$f.log" | tail -1)"
done

stage "build and tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZEV_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build-asan --output-on-failure -j"$test_jobs"

stage "build and tests with ThreadSanitizer"
# The reader, the journal's writer and the window share state: a race in our
# code fails the run; tests/tsan.supp names what lies in the toolkit's libraries.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DZEV_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" \
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build-tsan --output-on-failure -j"$test_jobs"

stage "build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEV_PACKAGE_TEST=ON >/dev/null
cmake --build build -j"$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j"$test_jobs"

if [ "${ZEV_SKIP_WINDOWS:-}" = 1 ]; then
    echo "== Windows: skipped (ZEV_SKIP_WINDOWS=1)"
else
    stage "Windows: cross-build and tests under wine"
    tools/windows/test.sh "$root/build-win"
fi
stage done
