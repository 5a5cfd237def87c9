#!/usr/bin/env python3
"""Builds the deep comb tree the scan benchmark walks.

A chain of folders DEPTH levels deep; every level also holds a leaf folder with one file in it,
and the file system lists the deeper folder before the leaf. A walk therefore goes all the way
down first and meets each leaf on its way back up, when the folders above the one it is in were
closed long ago. Paths in it are far longer than any the system takes, so it is built through
folder descriptors.

Usage: make-comb-tree.py FOLDER [DEPTH]      (default depth 20,000)
"""
import os
import sys

FLAGS = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC
FILE_SIZE = 1 << 20


def add_leaf(fd):
    """Adds a leaf folder that the file system lists after "d" and puts one sparse file in it."""
    for attempt in range(1000):
        name = f"leaf{attempt}"
        os.mkdir(name, dir_fd=fd)
        if os.listdir(fd).index("d") < os.listdir(fd).index(name):
            leaf = os.open(name, FLAGS, dir_fd=fd)
            file = os.open("f", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=leaf)
            os.ftruncate(file, FILE_SIZE)
            os.close(file)
            os.close(leaf)
            return
        os.rmdir(name, dir_fd=fd)
    sys.exit("no leaf name is listed after the deeper folder")


def main():
    root = sys.argv[1]
    depth = int(sys.argv[2]) if len(sys.argv) > 2 else 20_000
    os.makedirs(root, exist_ok=True)
    fd = os.open(root, FLAGS)
    for _ in range(depth):
        os.mkdir("d", dir_fd=fd)
        add_leaf(fd)
        deeper = os.open("d", FLAGS, dir_fd=fd)
        os.close(fd)
        fd = deeper
    os.close(fd)


if __name__ == "__main__":
    main()
