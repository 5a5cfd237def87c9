#!/usr/bin/env bash
# Compares `korvane scan --json` with du, ncdu and gdu on one synthetic tree of about 1,000,000
# files in 100,000 folders: wall time, CPU time and peak memory, with both cores and on one core.
#
# Usage: bench/scan-bench.sh [ROUNDS]      (default 5 rounds, tools interleaved within a round)
# Environment: KORVANE_BENCH_TREE   where the tree lives (built once, reused; default
#                                   /tmp/korvane-scan-bench)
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

missing=()
for tool in ncdu gdu; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]} > 0)); then
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [[ ! -f "$tree.complete" ]]; then
    echo "Building the tree in $tree (once; several minutes)" >&2
    rm -rf "$tree"
    python3 bench/make-scan-tree.py "$tree"
    touch "$tree.complete"
fi

declare -A commands=(
    [korvane]="$korvane scan --json $tree"
    [du]="du -sxb $tree"
    [ncdu]="ncdu -x -0 -o /dev/null $tree"
    [gdu]="gdu -n -p -x -a -s $tree"
)
tools=(korvane du ncdu gdu)
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# Warm the cache so every tool reads the same in-memory metadata.
du -sxb "$tree" >/dev/null

measure() { # mode tool
    local mode=$1 tool=$2 prefix=()
    [[ $mode == one-core ]] && prefix=(taskset -c 0)
    /usr/bin/time -f "$mode $tool %e %U %S %M" -a -o "$results" \
        "${prefix[@]}" ${commands[$tool]} >/dev/null
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
    for mode in two-cores one-core; do
        for tool in "${tools[@]}"; do
            measure "$mode" "$tool"
        done
    done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "tree (f: files, d: folders, l: links):" $(find "$tree" -printf '%y\n' | sort | uniq -c)
echo "raw runs (mode tool wall user system peak-KiB):"
cat "$results"

# Medians per mode and tool: wall seconds, CPU seconds (user + system), peak RSS in KiB.
python3 - "$results" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    mode, tool, wall, user, system, rss = line.split()
    rows.setdefault((mode, tool), []).append((float(wall), float(user) + float(system), int(rss)))
med = {key: tuple(statistics.median(v[i] for v in values) for i in range(3))
       for key, values in rows.items()}
print(f"{'mode':10} {'tool':8} {'wall s':>8} {'cpu s':>8} {'peak KiB':>9}  (medians of {len(next(iter(rows.values())))} runs)")
for (mode, tool), (wall, cpu, rss) in sorted(med.items()):
    print(f"{mode:10} {tool:8} {wall:8.2f} {cpu:8.2f} {rss:9.0f}")
k2, n2 = med[("two-cores", "korvane")], med[("two-cores", "ncdu")]
k1, n1 = med[("one-core", "korvane")], med[("one-core", "ncdu")]
du = med[("two-cores", "du")]
print(f"korvane/ncdu wall, two cores: {k2[0] / n2[0]:.2f}  (goal <= 0.60)")
print(f"korvane/ncdu wall, one core:  {k1[0] / n1[0]:.2f}  (goal <= 1.00)")
print(f"korvane/du peak memory:       {k2[2] / du[2]:.2f}  (goal <= 2.00)")
PY
