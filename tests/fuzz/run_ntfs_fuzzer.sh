#!/usr/bin/env bash
# Builds the NTFS record parser and table reader with clang's libFuzzer and AddressSanitizer and
# fuzzes them for a bounded time, starting from real records of an image made with mkntfs and
# ntfs-3g. New inputs go to a work folder in the build tree; a crash leaves its input there.
# Usage: run_ntfs_fuzzer.sh SOURCE_DIR WORK_DIR SECONDS
set -euo pipefail
# Absolute, because the fuzzer runs from inside the work folder.
source_dir=$(cd "$1" && pwd)
work_dir=$2
seconds=$3
mkdir -p "$work_dir/ntfs-corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I "$source_dir" \
    "$source_dir/tests/fuzz/NtfsRecordFuzzer.cpp" "$source_dir"/scan/ntfs/Mft{ReadAhead,Reader,Tree}.cpp \
    "$source_dir"/scan/ntfs/Ntfs{BootSector,DataRuns,Record}.cpp \
    "$source_dir"/scan/{FolderSizeTable,ScanFileTypes,SubtreeTypes}.cpp \
    "$source_dir"/platform/{PathForms,FileExtension}.cpp "$source_dir/base/TextEncoding.cpp" \
    -o "$work_dir/ntfs_fuzzer"
cd "$work_dir"
./ntfs_fuzzer -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=1024 \
    -print_final_stats=1 ntfs-corpus "$source_dir/tests/data/ntfs-records"
