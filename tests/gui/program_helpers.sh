# Shared by the tests that start the shipped program with the simulator
# preloaded; sourced once $build and $work are set. Kills a program still
# running ($pid) and removes $work when the test ends; a failure shows the
# program's stderr.
. "$(dirname "${BASH_SOURCE[0]}")/../helpers.sh"
pid=""
trap 'if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
zev_diagnose() { if [ -f "$work/stderr" ]; then cat "$work/stderr"; fi; }
export HIDSIM_SOCKET="$work/sim.sock" HIDSIM_START=plugged
unset ZEV_NO_JOURNAL
title=$(sed -n 's/^#define ZEV_TITEL "\(.*\)"$/\1/p' "$build/generated/app/version.h")
sim() { "$build/hidsim" --socket "$HIDSIM_SOCKET" "$@" >/dev/null; }
stat() { "$build/hidsim" --socket "$HIDSIM_SOCKET" stats | python3 -c "import json,sys; print(json.load(sys.stdin)['$1'])"; }
start_program() { # the shipped program in $work with the simulator preloaded and plugged; sets $pid
    HIDSIM_START=plugged LD_PRELOAD="$build/libhidsim.so${LD_PRELOAD:+:$LD_PRELOAD}" "$build/zev-datalogger" \
        2>"$work/stderr" &
    pid=$!
    wait_for '[ -S "$HIDSIM_SOCKET" ] && sim stats >/dev/null 2>&1'
    wait_for '[ "$(stat opens)" -eq 1 ]'
}
end_program() { # asks the main window to close; fails unless the program ends cleanly
    close_when_shown "$title"
    wait_for '! kill -0 "$pid" 2>/dev/null' 60 || fail "the program did not end on the close request"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status"
    if grep -q "hidsim: misuse" "$work/stderr"; then fail "simulator misuse"; fi
}
