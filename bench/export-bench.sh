#!/usr/bin/env bash
# Compares `korvane scan --export` (ncdu's JSON export format, every folder and file) with a plain
# `korvane scan --json` (the folder-size table) on the bench tree of bench/scan-bench.sh, about
# 1,000,000 files in 100,000 folders, page cache warm: wall time and peak memory, the median of
# each over the rounds, the two commands taking turns within a round. Both write to /dev/null, so
# the disk the output would go to is not measured. The last line gives the export's cost as a
# ratio of the plain scan's (wall time and peak memory).
#
# Usage: bench/export-bench.sh [ROUNDS]     (default 5)
# Environment: KORVANE_BENCH_TREE   the tree (built once, reused; default /tmp/korvane-scan-bench)
#              KORVANE_BIN          the korvane binary (default: built here with the release preset)
# The other engineers share this machine: run it when `uptime` shows a load near 0.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-5}
tree=${KORVANE_BENCH_TREE:-/tmp/korvane-scan-bench}
korvane=${KORVANE_BIN:-build/release/korvane}

if [[ -z ${KORVANE_BIN:-} ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target korvane -- -j2 >/dev/null
fi
if [[ ! -f "$tree.complete" ]]; then
    echo "Building the tree in $tree (once; several minutes)" >&2
    rm -rf "$tree"
    python3 bench/make-scan-tree.py "$tree"
    touch "$tree.complete"
fi

declare -A commands=(
    [scan-json]="$korvane scan --json $tree"
    [export]="$korvane scan --export - $tree"
)
declare -A walls=() memories=()
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# One untimed run of each first, so that both meet the same warm cache.
for name in scan-json export; do ${commands[$name]} >/dev/null; done
for ((round = 1; round <= rounds; round++)); do
    for name in scan-json export; do
        /usr/bin/time -f "%e %M" -o "$out" ${commands[$name]} >/dev/null
        read -r wall memory <"$out"
        walls[$name]+="$wall "
        memories[$name]+="$memory "
    done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
printf '%-10s %10s %14s\n' command "wall (s)" "peak RSS (MB)"
declare -A wall_median=() memory_median=()
for name in scan-json export; do
    wall_median[$name]=$(echo "${walls[$name]}" | median)
    memory_median[$name]=$(echo "${memories[$name]}" | median)
    printf '%-10s %10s %14d\n' "$name" "${wall_median[$name]}" $((memory_median[$name] / 1024))
done
awk -v e="${wall_median[export]}" -v s="${wall_median[scan-json]}" \
    -v em="${memory_median[export]}" -v sm="${memory_median[scan-json]}" \
    'BEGIN {printf "export / scan --json: wall %.2f, peak memory %.2f (goal: wall at most 1.3)\n", e / s, em / sm}'
