#!/usr/bin/env bash
# Plays a scenario file through the receiver simulator's socket, one line at a time.
#
#   play.sh SCENARIO SOCKET HIDSIM_CLIENT
#   play.sh --check SCENARIO                only check the file
#
# One command per line; '#' starts a comment line, blank lines are skipped:
#   plug | unplug | busy on | busy off     the simulator's commands
#   send TEXT | sendhex HEX                one report
#   pause SECONDS                          decimals allowed, e.g. pause 0.5
# PLAY_PAUSE_SCALE (default 1) multiplies every pause.
#
# The whole file is checked before anything is played, so a typo fails at once
# and not halfway through. Exit status: 0 played, 1 failed while playing,
# 2 bad usage or a bad scenario line.
set -euo pipefail

check_only=0
if [ $# -eq 2 ] && [ "$1" = --check ]; then
    check_only=1
    scenario=$2
elif [ $# -eq 3 ]; then
    scenario=$1 socket=$2 client=$3
    [ -x "$client" ] || { echo "play.sh: simulator client $client is not executable" >&2; exit 2; }
else
    echo "usage: play.sh SCENARIO SOCKET HIDSIM_CLIENT | play.sh --check SCENARIO" >&2
    exit 2
fi
scale=${PLAY_PAUSE_SCALE:-1}

[ -r "$scenario" ] || { echo "play.sh: cannot read scenario $scenario" >&2; exit 2; }
[[ $scale =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "play.sh: PLAY_PAUSE_SCALE=$scale is not a number" >&2; exit 2; }

number='^([0-9]+(\.[0-9]*)?|\.[0-9]+)$'

# Normalised commands and the line each came from.
commands=()
lines=()
bad=0
n=0
while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    # Tolerate files saved with CR LF and stray blanks at either end.
    line=${line%$'\r'}
    line=${line#"${line%%[![:space:]]*}"}
    line=${line%"${line##*[![:space:]]}"}
    [ -z "$line" ] && continue
    [[ $line == \#* ]] && continue
    case $line in
        plug | unplug | "busy on" | "busy off") ;;
        "send "?* | "sendhex "?*) ;;
        "pause "*)
            if ! [[ ${line#pause } =~ $number ]]; then
                echo "$scenario:$n: pause needs a number of seconds: $line" >&2
                bad=1
            fi
            ;;
        *)
            echo "$scenario:$n: unknown command: $line" >&2
            echo "  known: plug, unplug, busy on, busy off, send TEXT, sendhex HEX, pause SECONDS" >&2
            bad=1
            ;;
    esac
    commands+=("$line")
    lines+=("$n")
done <"$scenario"
[ "$bad" -eq 0 ] || exit 2
[ "$check_only" -eq 0 ] || exit 0

sim() { "$client" --socket "$socket" "$@" 2>&1; }
# The text after the first blank goes as one argument, so a report keeps its blanks.
run() { if [[ $1 == *" "* ]]; then sim "${1%% *}" "${1#* }"; else sim "$1"; fi; }

# One counter from the simulator's statistics, or -1 when it does not answer.
counter() {
    local answer
    answer=$(sim stats) || answer=""
    answer=$(sed -n "s/.*\"$1\":\([0-9]*\).*/\1/p" <<<"$answer")
    echo "${answer:--1}"
}

# The simulator listens as soon as the program starts; the first command waits
# until the program has also made its start-up attempt to open the receiver, so
# a scenario always begins with a running program (a slow start gets 30 s).
for _ in $(seq 300); do
    [ -S "$socket" ] && [ "$(counter enumerations)" -ge 1 ] && break
    sleep 0.1
done
if ! [ "$(counter enumerations)" -ge 1 ]; then
    echo "play.sh: no program answers at $socket (is it running with libhidsim.so preloaded?)" >&2
    exit 1
fi

start=$(counter reports_delivered)
sent=0

for i in "${!commands[@]}"; do
    cmd=${commands[$i]}
    where="line ${lines[$i]}"
    case $cmd in
        "pause "*)
            seconds=$(awk -v s="${cmd#pause }" -v f="$scale" 'BEGIN { printf "%.3f", s * f }')
            echo "[$where] $cmd"
            sleep "$seconds"
            continue
            ;;
        unplug)
            # Reports still waiting in the receiver are lost when it is pulled
            # out; let the program read everything sent so far first.
            for _ in $(seq 100); do
                [ "$(counter reports_delivered)" -ge $((start + sent)) ] && break
                sleep 0.1
            done
            [ "$(counter reports_delivered)" -ge $((start + sent)) ] ||
                echo "[$where] warning: the program has not read all reports yet; some are lost" >&2
            ;;
    esac

    answer=$(run "$cmd") && ok=1 || ok=0
    # Right after a plug the program needs up to one poll (100 ms) to open the
    # receiver; until then a report has no handle to go to.
    for _ in $(seq 100); do
        if [ "$ok" -eq 1 ] || [ "$answer" != "error: no open handle to receive the report" ]; then break; fi
        sleep 0.1
        answer=$(run "$cmd") && ok=1 || ok=0
    done
    if [ "$ok" -eq 0 ] && ! [ -S "$socket" ]; then
        # The simulator removes its socket as the program ends.
        echo "play.sh: the program has ended; the scenario stops before line ${lines[$i]}"
        exit 1
    fi
    echo "[$where] $cmd -> $answer"
    if [ "$ok" -eq 0 ]; then
        echo "play.sh: $scenario:${lines[$i]}: '$cmd' failed: $answer" >&2
        exit 1
    fi
    case $cmd in "send "* | "sendhex "*) sent=$((sent + 1)) ;; esac
done
echo "scenario played: $sent reports sent"
