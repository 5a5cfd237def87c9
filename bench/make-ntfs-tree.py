#!/usr/bin/env python3
"""Fills an NTFS volume mounted through ntfs-3g with the NTFS benchmark's tree, fast.

FOLDERS folders in a tree ten wide, made depth first, and FILES files spread evenly over them, so
that every folder's index stays small: a fifth of the files empty, a fifth a few bytes long (held
in their table records), the rest sparse with lengths up to 4 MiB (their data runs in the record,
no cluster written). One process makes everything, each folder and file through its parent
folder's descriptor, so the driver never resolves a long path and no process is started per file.
The same arguments always give the same tree.

Usage: make-ntfs-tree.py FOLDER [FILES FOLDERS]   (default 1,000,000 files in 100,000 folders)
"""
import os
import random
import sys
import time

SEED = 20261214
WIDTH = 10


class TreeFiller:
    def __init__(self, files, folders):
        self.files = files
        self.folders = folders
        self.rng = random.Random(SEED)
        self.filled = 0
        self.started = time.monotonic()

    def write_file(self, folder, name):
        descriptor = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=folder)
        roll = self.rng.random()
        if roll < 0.2:
            pass
        elif roll < 0.4:
            os.write(descriptor, b"k" * self.rng.randint(1, 200))
        else:
            os.ftruncate(descriptor, self.rng.randint(1, 4 * 1024 * 1024))
        os.close(descriptor)

    def fill(self, number, folder):
        """Fills folder NUMBER, then makes and fills its children, numbered 10 n + 1 to 10 n + 10."""
        share, extra = divmod(self.files, self.folders)
        first = number * share + min(number, extra)
        for index in range(share + (1 if number < extra else 0)):
            self.write_file(folder, f"file-{first + index}.dat")
        self.filled += 1
        if self.filled % 10_000 == 0:
            print(f"{self.filled} of {self.folders} folders filled in "
                  f"{time.monotonic() - self.started:.0f} s", file=sys.stderr, flush=True)
        for child in range(number * WIDTH + 1, min(number * WIDTH + WIDTH + 1, self.folders)):
            name = f"folder-{child}"
            os.mkdir(name, dir_fd=folder)
            handle = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=folder)
            self.fill(child, handle)
            os.close(handle)


def main():
    root = sys.argv[1]
    files, folders = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (1_000_000, 100_000)
    os.makedirs(root, exist_ok=True)
    handle = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    TreeFiller(files, folders).fill(0, handle)
    os.close(handle)


if __name__ == "__main__":
    main()
