#!/usr/bin/env python3
"""Builds the deterministic synthetic tree the scan benchmark walks.

About 100,000 folders with an irregular fan-out (most folders hold a few subfolders, some hold
hundreds), a few chains 300 folders deep, about 1,000,000 files whose sizes spread from empty to
gigabytes (all sparse, so the tree costs inodes, not disk blocks), and symbolic links to files, to
folders and in loops. The same seed always gives the same tree.

Usage: make-scan-tree.py FOLDER [FILES FOLDERS]   (a smaller tree of the same shape)
"""
import os
import random
import sys

SEED = 20261213
FOLDERS = 100_000
FILES = 1_000_000
CHAINS = 8
CHAIN_DEPTH = 300
LINKS = 2_000


def name_of(rng, index):
    stem = rng.choice(["data", "cache", "img", "src", "Backup", "node_modules", "logs", "x",
                       "very-long-folder-name-for-a-project-archive", "ünïcødé", "2026-12"])
    return f"{stem}-{index}"


def file_size(rng):
    roll = rng.random()
    if roll < 0.05:
        return 0
    if roll < 0.70:
        return rng.randint(1, 64 * 1024)
    if roll < 0.95:
        return rng.randint(64 * 1024, 4 * 1024 * 1024)
    if roll < 0.999:
        return rng.randint(4 * 1024 * 1024, 256 * 1024 * 1024)
    return rng.randint(256 * 1024 * 1024, 8 * 1024 * 1024 * 1024)


def main():
    global FILES, FOLDERS
    root = sys.argv[1]
    if len(sys.argv) == 4:
        FILES, FOLDERS = int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(SEED)
    os.makedirs(root, exist_ok=True)
    folders = [root]
    # Each new folder picks a parent with a strong bias to recent and to a few busy folders.
    while len(folders) < FOLDERS - CHAINS * CHAIN_DEPTH:
        if rng.random() < 0.3:
            parent = folders[min(len(folders) - 1, int((rng.paretovariate(1.0) - 1) * 50))]
        else:
            parent = folders[rng.randrange(max(0, len(folders) - 2000), len(folders))]
        path = os.path.join(parent, name_of(rng, len(folders)))
        os.mkdir(path)
        folders.append(path)
    for chain in range(CHAINS):
        path = rng.choice(folders)
        for level in range(CHAIN_DEPTH):
            path = os.path.join(path, f"deep{level}")
            os.mkdir(path)
            folders.append(path)

    # Files cluster: a few folders hold thousands, most hold a handful.
    weights = [rng.paretovariate(1.1) for _ in folders]
    targets = rng.choices(range(len(folders)), weights=weights, k=FILES)
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL
    for index, target in enumerate(targets):
        fd = os.open(os.path.join(folders[target], f"f{index}.bin"), flags, 0o644)
        size = file_size(rng)
        if size:
            os.ftruncate(fd, size)
        os.close(fd)

    for index in range(LINKS):
        where = rng.choice(folders)
        kind = index % 4
        if kind == 0:
            target = rng.choice(folders)
        elif kind == 1:
            target = ".."
        elif kind == 2:
            target = "/"
        else:
            target = f"f{rng.randrange(FILES)}.bin"
        os.symlink(target, os.path.join(where, f"link{index}"))


if __name__ == "__main__":
    main()
