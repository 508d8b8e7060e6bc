# Shared by the shell tests, on Linux and for the Windows program under wine;
# sourced right after `set -euo pipefail`. A test never ends without saying
# why: a command that fails under set -e names its line and status, and both
# that and fail() show what the test defines in zev_diagnose (a program's
# stderr, a folder's listing).
set -E
zev_diagnose() { :; }
fail() { echo "FAIL: $*" >&2; zev_diagnose; exit 1; }
# In a subshell it keeps quiet: a command substitution carries on as before,
# and a failing ( ... ) is reported by the line that ran it.
zev_failed() { # status, line, command, file
    if [ "$BASH_SUBSHELL" -eq 0 ]; then
        echo "FAIL: $4:$2: \"$3\" ended with status $1" >&2
        zev_diagnose
        exit "$1"
    fi
}
trap 'zev_failed $? "$LINENO" "$BASH_COMMAND" "${BASH_SOURCE[0]}"' ERR

# Retries a condition (a shell expression) until it holds, for up to $2
# seconds (60 unless given: wine and a busy machine are slow to start). On
# timeout it tries once more with its errors shown, says what it waited for
# and returns 1, which ends the test unless the caller tests the result.
wait_for() {
    local bound=${2:-60}
    local end=$((SECONDS + bound))
    while [ "$SECONDS" -lt "$end" ]; do
        eval "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    eval "$1" && return 0
    echo "timed out after $bound s waiting for: $1" >&2
    return 1
}

# Asks the X window titled $1 to close, as its close box does, once it is
# shown: a request that comes while the program is still starting is lost.
close_when_shown() {
    timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" >/dev/null || fail "no window '$1' shown"
    python3 "$(dirname "${BASH_SOURCE[0]}")/../tools/scripts/close_window.py" "$1"
}
