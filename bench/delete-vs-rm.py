#!/usr/bin/env python3
"""Wall time of `korvane delete` against `rm -rf` on identical synthetic trees.

Usage: bench/delete-vs-rm.py [KORVANE_BINARY] [--files N] [--rounds R]
Builds, in a scratch folder of its own, two trees of N empty files (100 folders of 10 subfolders)
per round, deletes one with each tool (order alternating), and prints the median times and ratio.
Korvane leaves the emptied folders in place; rm removes them too.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time


def make_tree(root, files):
    per_folder = max(1, files // 1000)
    made = 0
    for top in range(100):
        for sub in range(10):
            folder = os.path.join(root, f"d{top:03}", f"s{sub:02}")
            os.makedirs(folder)
            for n in range(per_folder):
                if made == files:
                    return
                os.close(os.open(os.path.join(folder, f"file-{n:05}.dat"), os.O_CREAT | os.O_WRONLY, 0o644))
                made += 1


def timed(command):
    os.sync()
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def count_files(root):
    return sum(len(names) for _, _, names in os.walk(root))


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("korvane", nargs="?", default=os.path.join(here, "..", "build", "release", "korvane"))
    parser.add_argument("--files", type=int, default=100_000)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="korvane-bench-delete-")
    ours, theirs = [], []
    try:
        for round_no in range(args.rounds):
            tree_k = os.path.join(scratch, f"k{round_no}")
            tree_r = os.path.join(scratch, f"r{round_no}")
            make_tree(tree_k, args.files)
            make_tree(tree_r, args.files)
            runs = [(ours, [args.korvane, "delete", "--permanently", tree_k]),
                    (theirs, ["rm", "-rf", tree_r])]
            if round_no % 2:
                runs.reverse()
            for times, command in runs:
                times.append(timed(command))
            left = count_files(tree_k)
            if left:
                raise SystemExit(f"korvane left {left} files behind")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    k, r = statistics.median(ours), statistics.median(theirs)
    print(f"files: {args.files}, rounds: {args.rounds}")
    print(f"korvane delete: median {k:.3f} s  ({', '.join(f'{t:.3f}' for t in ours)})")
    print(f"rm -rf:         median {r:.3f} s  ({', '.join(f'{t:.3f}' for t in theirs)})")
    print(f"ratio korvane / rm: {k / r:.2f}")


if __name__ == "__main__":
    main()
