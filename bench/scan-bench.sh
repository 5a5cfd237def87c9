#!/usr/bin/env bash
# Compares `korvane scan` with du (coreutils) on a synthetic tree of about 1,000,000 files in 100,000 folders and on a 20,000-deep comb: wall time, CPU time
# and peak memory. Rows:
#   warm      both cores, the tree's metadata in the page cache
#   one-core  the same on one core (taskset -c 0)
#   cold      both cores, the page cache dropped before every run (needs root)
#   comb      both cores, warm, the comb: each level's leaf is listed after the deeper folder, so
#             a walk meets every leaf on its way back up
# Besides the tools, "bare" is bench/bare-walk.cpp with 8 threads: getdents64 and fstatat in no
# order, nothing built, the floor this storage allows.
#
# Usage: bench/scan-bench.sh [ROUNDS]      (default 5 rounds, tools interleaved within a round)
# Environment: KORVANE_BENCH_TREE   the tree (built once, reused; default /tmp/korvane-scan-bench)
#              KORVANE_BENCH_COMB   the comb (built once, reused; default /tmp/korvane-comb-bench)
#              KORVANE_BENCH_ROWS   the rows to run (default "warm one-core cold comb")
#              KORVANE_BIN          the korvane binary (default: built here with the release preset)
#              KORVANE_BASELINE_BIN another korvane binary run in the same rounds as "baseline", to
#                                   compare two builds under the same load
# The other engineers share this machine: run it when `uptime` shows a load near 0. Dropping the
# page cache slows everyone's next file reads for a moment.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-5}
tree=${KORVANE_BENCH_TREE:-/tmp/korvane-scan-bench}
comb=${KORVANE_BENCH_COMB:-/tmp/korvane-comb-bench}
rows=(${KORVANE_BENCH_ROWS:-warm one-core cold comb})
korvane=${KORVANE_BIN:-build/release/korvane}
bare=bench/out/bare-walk

if [[ -z ${KORVANE_BIN:-} ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target korvane -- -j2 >/dev/null
fi
mkdir -p bench/out
g++ -O2 -std=c++20 -pthread bench/bare-walk.cpp -o "$bare"

if [[ ! -f "$tree.complete" ]]; then
    echo "Building the tree in $tree (once; several minutes)" >&2
    rm -rf "$tree"
    python3 bench/make-scan-tree.py "$tree"
    touch "$tree.complete"
fi
if [[ " ${rows[*]} " == *" comb "* && ! -f "$comb.complete" ]]; then
    echo "Building the comb in $comb (once; about a minute)" >&2
    rm -rf "$comb"
    python3 bench/make-comb-tree.py "$comb"
    touch "$comb.complete"
fi
if [[ " ${rows[*]} " == *" cold "* && ! -w /proc/sys/vm/drop_caches ]]; then
    echo "Leaving out the cold row: dropping the page cache needs root" >&2
    rows=(${rows[@]/cold/})
fi

# The whole size table goes out, as a user's export would; on the comb only the root level
# does, since its keys alone would be gigabytes of text.
declare -A commands=(
    [korvane]="$korvane scan --json $tree"
    [du]="du -sxb $tree"
    [bare]="$bare 8 $tree"
    [comb-korvane]="$korvane scan $comb"
    [comb-du]="du -sxb $comb"
)
tools=(korvane du)
if [[ -n ${KORVANE_BASELINE_BIN:-} ]]; then
    commands[baseline]="$KORVANE_BASELINE_BIN scan --json $tree"
    commands[comb-baseline]="$KORVANE_BASELINE_BIN scan $comb"
    tools+=(baseline)
fi
tools+=(bare)
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# Warm rows read the same in-memory metadata for every tool; a cold row leaves the cache empty.
tree_cached=no
warm_up() { # row
    case $1 in
    cold) tree_cached=no ;;
    comb) du -sxb "$comb" >/dev/null ;;
    *)
        [[ $tree_cached == yes ]] || du -sxb "$tree" >/dev/null
        tree_cached=yes
        ;;
    esac
}

measure() { # row tool
    local row=$1 tool=$2 command=$2 prefix=()
    case $row in
    one-core) prefix=(taskset -c 0) ;;
    cold) sync && echo 3 >/proc/sys/vm/drop_caches ;;
    comb) command=comb-$tool ;;
    esac
    /usr/bin/time -f "$row $tool %e %U %S %M" -a -o "$results" \
        "${prefix[@]}" ${commands[$command]} >/dev/null
}

echo "rows: ${rows[*]}; tools: ${tools[*]}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
    for row in "${rows[@]}"; do
        warm_up "$row"
        row_tools=("${tools[@]}")
        [[ $row != comb ]] || row_tools=(korvane du ${KORVANE_BASELINE_BIN:+baseline})
        for tool in "${row_tools[@]}"; do
            measure "$row" "$tool"
        done
    done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "tree (f: files, d: folders, l: links):" $(find "$tree" -printf '%y\n' | sort | uniq -c)
echo "raw runs (row tool wall user system peak-KiB):"
cat "$results"

# Medians per row and tool: wall seconds, CPU seconds (user + system), peak RSS in KiB.
python3 - "$results" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    row, tool, wall, user, system, rss = line.split()
    rows.setdefault((row, tool), []).append((float(wall), float(user) + float(system), int(rss)))
med = {key: tuple(statistics.median(v[i] for v in values) for i in range(3))
       for key, values in rows.items()}
print(f"{'row':9} {'tool':8} {'wall s':>8} {'cpu s':>8} {'peak KiB':>9}  (medians of {len(next(iter(rows.values())))} runs)")
order = ["warm", "one-core", "cold", "comb"]
for (row, tool), (wall, cpu, rss) in sorted(med.items(), key=lambda item: (order.index(item[0][0]), item[0][1])):
    print(f"{row:9} {tool:8} {wall:8.2f} {cpu:8.2f} {rss:9.0f}")

def ratio(row, other, what, goal):
    k, o = med.get((row, "korvane")), med.get((row, other))
    if k and o:
        index = {"wall": 0, "memory": 2}[what]
        print(f"korvane/{other:8} {what:6} {row:9} {k[index] / o[index]:6.2f}  {goal}")

for row, other, what, goal in [
        ("warm", "du", "wall", ""), ("warm", "du", "memory", "(goal <= 2.00)"),
        ("one-core", "du", "wall", ""), ("cold", "du", "wall", ""), ("cold", "bare", "wall", "(8 threads, nothing built)"),
        ("comb", "du", "wall", "(goal <= 3.00)"),
        ("warm", "baseline", "wall", ""), ("one-core", "baseline", "wall", ""),
        ("cold", "baseline", "wall", ""), ("comb", "baseline", "wall", "")]:
    ratio(row, other, what, goal)
PY
