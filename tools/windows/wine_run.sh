#!/usr/bin/env bash
# Runs a Windows test program under Wine; the build's test runner calls it as
# its emulator:
#   tools/windows/wine_run.sh WINE_PREFIX DLL_FOLDER PROGRAM [ARGUMENTS...]
# WINE_PREFIX is made on first use (one maker at a time, so parallel tests do
# not race). A Wine server kept alive between programs makes each later start
# take a fraction of a second instead of seconds; it ends by itself a while
# after the last program (WINE_RUN_LINGER seconds, 60 unless set). DLL_FOLDER holds the
# dependency DLLs the programs load. The program's exit code is passed on.
set -euo pipefail

[ $# -ge 3 ] || { echo "usage: $0 WINE_PREFIX DLL_FOLDER PROGRAM [ARGUMENTS...]" >&2; exit 2; }
prefix=$(realpath -m "$1") dlls=$(realpath -m "$2")
shift 2

export WINEPREFIX=$prefix WINEDEBUG=-all
# Wine takes the search path as Windows paths; the Unix root is drive Z:.
export WINEPATH="Z:${dlls//\//\\}${WINEPATH:+;$WINEPATH}"

# How long the server stays after the last program ends, in seconds: long
# enough to bridge the gaps of a test run, short enough to end on its own.
linger=${WINE_RUN_LINGER:-60}

mkdir -p "$prefix"
# Everything started here gets neither the lock (fd 9) nor the caller's
# output: a process holding the lock would stall every later start, and one
# holding the caller's pipes would keep the test runner waiting for the
# test's output to end long after the test did.
(
  flock 9
  # A server that stays after the last program ends; refused (non-zero) when
  # one serves this prefix already.
  if wineserver -p"$linger" </dev/null >/dev/null 2>&1 9>&-; then
    if [ ! -f "$prefix/system.reg" ]; then
      echo "wine_run: making the Wine prefix $prefix" >&2
      wineboot -i </dev/null >/dev/null 2>&1 9>&- || { echo "wine_run: wineboot -i failed" >&2; exit 1; }
    else
      # Wine's own services start with the first program a new server
      # sees and stay as long as the server: start them from here.
      wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
    fi
  fi
) 9>"$prefix.lock"

exec wine "$@"
