#!/usr/bin/env bash
# The NTFS row: a volume image holding bench/make-ntfs-tree.py's tree (1,000,000 files in
# 100,000 folders), written once through a lowntfs-3g mount (a few minutes) and cached outside the
# repository, then scanned by:
#   mft    `korvane scan MOUNT`: the mount's source is the image, so the scan reads the volume's
#          master file table from the image file
#   walk   `korvane scan --walk MOUNT`: the folder walk of the ntfs-3g mount
# (both with their summary line only: the tables are compared once beforehand as JSON, whose
# writing, the same for both, is timed in neither)
#   parse  bench/mft-read tree IMAGE: the table read and the whole tree built, nothing else
#   bytes  bench/mft-read bytes IMAGE: the table's bytes read and nothing else, the floor for mft
# warm (the image in the page cache) and cold (the cache dropped before every run; needs root).
#
# Usage: bench/ntfs-bench.sh [ROUNDS]      (default 3 rounds)
# Environment: KORVANE_BENCH_FILES, KORVANE_BENCH_FOLDERS  the tree (default 1000000, 100000)
#              KORVANE_BENCH_NTFS  the image (default ~/.cache/korvane/bench/ntfs-FILES.img)
#              KORVANE_BIN         korvane or korvane-cli (default: built here without the GUI)
# Needs root for the mount. The other engineers share this machine: run it when the load is low.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-3}
files=${KORVANE_BENCH_FILES:-1000000}
folders=${KORVANE_BENCH_FOLDERS:-100000}
image=${KORVANE_BENCH_NTFS:-$HOME/.cache/korvane/bench/ntfs-$files.img}
korvane=${KORVANE_BIN:-build/cli/korvane-cli}
reader=bench/out/mft-read

if [[ -z ${KORVANE_BIN:-} ]]; then
    cmake -S . -B build/cli -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_GUI=OFF \
        -DKORVANE_BUILD_TESTS=OFF >/dev/null
    cmake --build build/cli --target korvane-cli -j2 >/dev/null
fi
mkdir -p bench/out "$(dirname "$image")"
g++ -O2 -std=c++20 -I . bench/mft-read.cpp scan/ntfs/Mft{ReadAhead,Reader,Tree}.cpp \
    scan/ntfs/Ntfs{BootSector,DataRuns,Record}.cpp scan/{FolderSizeTable,ScanFileTypes,SubtreeTypes}.cpp \
    platform/{PathForms,FileExtension}.cpp platform/posix/VolumeBytes.cpp base/TextEncoding.cpp \
    -o "$reader"

mount=$(mktemp -d /tmp/korvane-ntfs-bench.XXXXXX)
results=$(mktemp)
cleanup() {
    umount "$mount" 2>/dev/null || true
    rmdir "$mount"
    rm -f "$results"
}
trap cleanup EXIT

if [[ ! -f "$image.complete" ]]; then
    echo "Building $image (once; lowntfs-3g writes about 5,000 files a second)" >&2
    rm -f "$image"
    # Room for the table's records and the folders' indexes; the files themselves are sparse.
    truncate -s $((files / 1000 * 8 + 1024))M "$image"
    mkntfs -q -F -f -c 4096 "$image" >/dev/null
    # lowntfs-3g answers the kernel's low-level FUSE calls, by inode rather than by path: faster
    # than ntfs-3g for this fill. One process makes every file (see make-ntfs-tree.py).
    lowntfs-3g "$image" "$mount"
    nice python3 bench/make-ntfs-tree.py "$mount/tree" "$files" "$folders"
    umount "$mount"
    touch "$image.complete"
fi
ntfs-3g -o ro "$image" "$mount"

declare -A commands=(
    [mft]="$korvane scan $mount"
    [walk]="$korvane scan --walk $mount"
    [parse]="$reader tree $image"
    [bytes]="$reader bytes $image"
)
tools=(mft walk parse bytes)
rows=(warm cold)
if [[ ! -w /proc/sys/vm/drop_caches ]]; then
    echo "Leaving out the cold row: dropping the page cache needs root" >&2
    rows=(warm)
fi
# The two ways must agree before they are timed (the walk lists large folders in ntfs-3g's order).
if ! cmp -s <($korvane scan --json "$mount" | sed 1d | sort) \
    <($korvane scan --walk --json "$mount" | sed 1d | sort); then
    echo "mft and walk tables differ" >&2
fi
$korvane scan "$mount" | tail -1
$korvane scan --walk "$mount" | tail -1

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
    for row in "${rows[@]}"; do
        for tool in "${tools[@]}"; do
            if [[ $row == cold ]]; then
                sync && echo 3 >/proc/sys/vm/drop_caches
            else
                ${commands[$tool]} >/dev/null
            fi
            /usr/bin/time -f "$row $tool %e %U %S %M" -a -o "$results" ${commands[$tool]} >/dev/null
        done
    done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "raw runs (row tool wall user system peak-KiB):"
cat "$results"

python3 - "$results" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    row, tool, wall, user, system, rss = line.split()
    runs.setdefault((row, tool), []).append((float(wall), float(user) + float(system), int(rss)))
med = {k: tuple(statistics.median(r[i] for r in v) for i in range(3)) for k, v in runs.items()}
print(f"{'row':5} {'tool':6} {'wall s':>8} {'cpu s':>8} {'peak KiB':>9}  (medians)")
for (row, tool), (wall, cpu, rss) in sorted(med.items()):
    print(f"{row:5} {tool:6} {wall:8.2f} {cpu:8.2f} {rss:9.0f}")
for row in ("warm", "cold"):
    if (row, "mft") not in med:
        continue
    mft, walk, byte = med[(row, "mft")], med[(row, "walk")], med[(row, "bytes")]
    print(f"{row}: mft/walk {mft[0] / walk[0]:.3f} (goal <= 0.050)  "
          f"mft/bytes {mft[0] / max(byte[0], 0.001):.2f} (goal <= 2.00)  "
          f"memory mft/walk {mft[2] / walk[2]:.2f}")
    # On a busy machine wall time is mostly waiting for a core; processor time is not.
    print(f"{row} processor time: mft/walk {mft[1] / walk[1]:.3f}  "
          f"mft/bytes {mft[1] / max(byte[1], 0.001):.2f}")
PY
