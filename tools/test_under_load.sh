#!/bin/bash
# Runs a build's whole ctest suite three times in a row while every processor
# is kept busy by a busy loop beside it, as on a shared CI machine; prints the
# load average seen and each run's result. Exits non-zero if any run fails.
#
#   tools/test_under_load.sh [BUILD_DIR] [extra ctest arguments, e.g. -R Recorder]
set -u

build_dir=${1:-build}
shift || true
if [ ! -f "$build_dir/CTestTestfile.cmake" ]; then
    echo "test_under_load: $build_dir is not a configured build folder" >&2
    exit 2
fi

runs=3
processors=$(nproc)
hogs=()

stop_hogs() {
    for pid in "${hogs[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${hogs[@]}"; do
        wait "$pid" 2>/dev/null
    done
    hogs=()
}
trap stop_hogs EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for ((i = 0; i < processors; ++i)); do
    ( while :; do :; done ) &
    hogs+=($!)
done
echo "test_under_load: $processors busy loops beside the tests"

failed=0
for ((run = 1; run <= runs; ++run)); do
    read -r load1 load5 load15 _ < /proc/loadavg
    echo "test_under_load: run $run of $runs, load average $load1 $load5 $load15"
    ctest --test-dir "$build_dir" --output-on-failure --timeout 300 "$@"
    result=$?
    read -r load1 _ < /proc/loadavg
    if [ "$result" -eq 0 ]; then
        echo "test_under_load: run $run passed (load average $load1)"
    else
        echo "test_under_load: run $run FAILED with $result (load average $load1)"
        failed=1
    fi
done
exit "$failed"
