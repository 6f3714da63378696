#!/bin/sh
# Runs a test program of the browser build under node: the program's .js
# with the options Debian's Emscripten 3.1.6 needs on the machine's node
# (its fetch would take the place of the program's own file loading).
# Usage: node_run.sh PROGRAM.js [arguments...]
program=$1
shift
exec node --no-experimental-fetch "$program" "$@"
