#!/usr/bin/env bash
# Presented pictures per second of the demo on a private Xvfb of 1280 x 960
# (Mesa's software renderer), counted by frame_counter over 10 s of
# animation, with the demo's processor use over the same interval.
#   bench/present_rate.sh BIN_DIR [DEMO ...]
# BIN_DIR holds frame_counter and the demo's media; each DEMO (default
# BIN_DIR/demo) is run ROUNDS times (default 1), the programs taking turns,
# so that figures of two builds measured in one run see the same load.
set -euo pipefail
bin=$(readlink -f "${1:-build/bin}")
shift || true
demos=("$@")
[ ${#demos[@]} -eq 0 ] && demos=("$bin/demo")
rounds=${ROUNDS:-1}
seconds=${SECONDS_MEASURED:-10}

work=$(mktemp -d /tmp/present-rate-XXXXXX)
xvfb_pid=
demo_pid=
finish() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# Xvfb picks a free display number and writes it to file descriptor 3.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp -noreset 2>/dev/null &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

echo "present_rate: Xvfb $display 1280x960, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  for index in "${!demos[@]}"; do
    demo=$(readlink -f "${demos[$index]}")
    # The demo finds its media beside its own file.
    folder="$work/demo$index"
    mkdir -p "$folder"
    cp "$demo" "$folder/demo"
    cp "$bin/zqhoh.png" "$bin/zqvari.png" "$bin/vornak2.mp3" "$folder/"
    DISPLAY=$display ALSOFT_DRIVERS=null "$folder/demo" >/dev/null 2>&1 &
    demo_pid=$!
    # The window, then the two-second pause before the animation.
    for _ in $(seq 300); do
      DISPLAY=$display xwininfo -name Untitled >/dev/null 2>&1 && break
      sleep 0.1
    done
    sleep 4
    report=$("$bin/frame_counter" --display "$display" --seconds "$seconds" --pid "$demo_pid" 2>/dev/null)
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
    demo_pid=
    echo "round $round ${demos[$index]}: $report"
  done
done
