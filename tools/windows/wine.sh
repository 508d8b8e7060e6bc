#!/bin/sh
# Runs a Windows program under wine (64-bit), quietly; on Xvfb when DISPLAY is set.
# Without Mono and Gecko: a new prefix would otherwise offer to download them.
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec /usr/lib/wine/wine64 "$@"
