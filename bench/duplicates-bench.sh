#!/usr/bin/env bash
# Compares `korvane duplicates` with `jdupes -r` and `rdfind -dryrun true` (Debian) on a tree of
# 200,000 files, a fifth of them copies in groups of 2 to 5, with same-length files that differ
# only in their last byte (bench/make-duplicates-tree.py): wall time, CPU time and peak memory,
# and whether the three find the same groups (files compared by inode, so the name a tool picks
# for a hard-linked file does not matter). Rows:
#   warm  the tree's content in the page cache
#   cold  the page cache dropped before every run (needs root)
#
# Usage: bench/duplicates-bench.sh [ROUNDS]   (default 3 rounds, tools interleaved within a round)
# Environment: KORVANE_BENCH_DUPLICATES  the tree (built once, reused; default
#                                        ~/.cache/korvane/bench/duplicates-tree, about 3.3 GB)
#              KORVANE_BENCH_ROWS        the rows to run (default "warm cold")
#              KORVANE_BIN               the korvane binary (default: built here with the release
#                                        preset)
# The other engineers share this machine: run it when `uptime` shows a load near 0. Dropping the
# page cache slows everyone's next file reads for a moment.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-3}
tree=${KORVANE_BENCH_DUPLICATES:-${XDG_CACHE_HOME:-$HOME/.cache}/korvane/bench/duplicates-tree}
rows=(${KORVANE_BENCH_ROWS:-warm cold})
korvane=${KORVANE_BIN:-build/release/korvane}

for tool in jdupes rdfind; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install $tool" >&2; exit 2; }
done
if [[ -z ${KORVANE_BIN:-} ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target korvane -- -j2 >/dev/null
fi
if [[ ! -f "$tree.complete" ]]; then
    echo "Building the tree in $tree (once; a few minutes)" >&2
    rm -rf "$tree"
    mkdir -p "$tree"
    python3 bench/make-duplicates-tree.py "$tree"
    touch "$tree.complete"
fi
if [[ " ${rows[*]} " == *" cold "* && ! -w /proc/sys/vm/drop_caches ]]; then
    echo "Leaving out the cold row: dropping the page cache needs root" >&2
    rows=(${rows[@]/cold/})
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A commands=(
    [korvane]="$korvane duplicates --json $tree"
    [jdupes]="jdupes -r -q $tree"
    [rdfind]="rdfind -dryrun true -outputname $work/rdfind.txt $tree"
)
tools=(korvane jdupes rdfind)

measure() { # row tool
    local row=$1 tool=$2
    [[ $row != cold ]] || { sync && echo 3 >/proc/sys/vm/drop_caches; }
    /usr/bin/time -f "$row $tool %e %U %S %M" -a -o "$work/results" \
        ${commands[$tool]} >"$work/$tool.out"
}

warm_cache() {
    find "$tree" -type f -exec cat {} + >/dev/null
}

echo "rows: ${rows[*]}; tools: ${tools[*]}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
    for row in "${rows[@]}"; do
        # After a cold row the cache holds only what the last tool read.
        if [[ $row == warm && ($round == 1 || " ${rows[*]} " == *" cold "*) ]]; then
            warm_cache
        fi
        for tool in "${tools[@]}"; do
            measure "$row" "$tool"
        done
    done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "raw runs (row tool wall user system peak-KiB):"
cat "$work/results"

# The groups of the last run of each tool, then the medians and ratios.
python3 - "$work" <<'PY'
import json, os, statistics, sys
work = sys.argv[1]

def inodes(paths):
    return frozenset(os.lstat(path).st_ino for path in paths)

def korvane():
    return {inodes(group["copies"]) for group in json.load(open(f"{work}/korvane.out"))["groups"]}

def jdupes():
    groups, group = set(), []
    for line in open(f"{work}/jdupes.out", encoding="utf-8", errors="surrogateescape"):
        line = line.rstrip("\n")
        if line:
            group.append(line)
        elif group:
            groups.add(inodes(group))
            group = []
    if group:
        groups.add(inodes(group))
    return groups

def rdfind():
    by_id = {}
    for line in open(f"{work}/rdfind.txt", encoding="utf-8", errors="surrogateescape"):
        if line.startswith("#"):
            continue
        fields = line.rstrip("\n").split(" ", 7)
        by_id.setdefault(abs(int(fields[1])), []).append(fields[7])
    return {inodes(group) for group in by_id.values() if len(group) > 1}

found = {"korvane": korvane(), "jdupes": jdupes(), "rdfind": rdfind()}
files = sum(len(group) for group in found["korvane"])
print(f"groups: korvane {len(found['korvane'])} ({files} files), jdupes {len(found['jdupes'])}, "
      f"rdfind {len(found['rdfind'])}")
agree = found["korvane"] == found["jdupes"] == found["rdfind"]
print("the three agree on the groups" if agree else "THE GROUPS DIFFER")

rows = {}
for line in open(f"{work}/results"):
    row, tool, wall, user, system, rss = line.split()
    rows.setdefault((row, tool), []).append((float(wall), float(user) + float(system), int(rss)))
med = {key: tuple(statistics.median(v[i] for v in values) for i in range(3))
       for key, values in rows.items()}
print(f"{'row':5} {'tool':8} {'wall s':>8} {'cpu s':>8} {'peak KiB':>9}  (medians)")
for (row, tool), (wall, cpu, rss) in sorted(med.items()):
    print(f"{row:5} {tool:8} {wall:8.2f} {cpu:8.2f} {rss:9.0f}")
for row in ("warm", "cold"):
    k = med.get((row, "korvane"))
    others = [(med[(row, tool)][0], tool) for tool in ("jdupes", "rdfind") if (row, tool) in med]
    if k and others:
        for wall, tool in others:
            print(f"korvane/{tool:7} wall {row:5} {k[0] / wall:6.2f}")
        fastest, tool = min(others)
        print(f"korvane/fastest wall {row:5} {k[0] / fastest:6.2f}  ({tool}; goal <= 0.50)")
sys.exit(0 if agree else 1)
PY
