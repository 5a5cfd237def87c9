#!/usr/bin/env python3
"""Builds the deterministic tree the duplicates benchmark searches.

200,000 files in 2,000 folders. A fifth of them are copies in groups of 2 to 5, spread over the
folders; the others are unique, and one in ten of those has the length and content of a group's
file except for its last byte, so that only a full comparison tells it apart. Lengths spread from
64 bytes to 64 KiB, so many unrelated files share a length too, and a few dozen files of 8 to 40
MiB make the whole-file reading count. The same seed always gives the same tree.

Usage: make-duplicates-tree.py FOLDER
"""
import os
import random
import sys

SEED = 20261214
FILES = 200_000
FOLDERS = 2_000
DUPLICATED_SHARE = 0.2
NEAR_SHARE = 0.1
LARGE_GROUPS = 12


def length_of(rng):
    # Log-uniform: as many files of 64 to 128 bytes as of 32 to 64 KiB.
    return int(2 ** rng.uniform(6, 16))


def main():
    root = sys.argv[1]
    rng = random.Random(SEED)
    folders = [os.path.join(root, f"d{index // 50:02}", f"f{index:04}") for index in range(FOLDERS)]
    for folder in folders:
        os.makedirs(folder, exist_ok=True)
    contents = []  # [bytes, copies, near copies made]
    duplicated = 0
    while duplicated < FILES * DUPLICATED_SHARE:
        copies = rng.randint(2, 5)
        length = length_of(rng) if len(contents) >= LARGE_GROUPS else rng.randint(8, 40) << 20
        contents.append([rng.randbytes(length), copies, 0])
        duplicated += copies
    written = 0

    def write(data):
        nonlocal written
        path = os.path.join(rng.choice(folders), f"file{written:06}.bin")
        with open(path, "wb") as out:
            out.write(data)
        written += 1

    for data, copies, _ in contents:
        for _ in range(copies):
            write(data)
    while written < FILES:
        if rng.random() < NEAR_SHARE:
            # Each near copy of one content ends in another byte, so no two are equal.
            content = rng.choice(contents)
            content[2] += 1
            if content[2] < 256:
                data = content[0]
                write(data[:-1] + bytes([data[-1] ^ content[2]]))
        else:
            write(rng.randbytes(length_of(rng)))


if __name__ == "__main__":
    main()
