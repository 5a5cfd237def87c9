#!/usr/bin/env bash
# Builds the saved-scan reader with clang's libFuzzer and AddressSanitizer and fuzzes it for a
# bounded time, starting from the hand-made exports of the tests. New inputs go to a work folder in
# the build tree; a crash leaves its input there for adding to the tests.
# Usage: run_savedscan_fuzzer.sh SOURCE_DIR WORK_DIR SECONDS
set -euo pipefail
# Absolute, because the fuzzer runs from inside the work folder.
source_dir=$(cd "$1" && pwd)
work_dir=$2
seconds=$3
mkdir -p "$work_dir/savedscan-corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I "$source_dir" \
    "$source_dir/tests/fuzz/SavedScanFuzzer.cpp" "$source_dir/scan/SavedScan.cpp" \
    "$source_dir/scan/SavedScanReader.cpp" "$source_dir/platform/PathForms.cpp" \
    "$source_dir/platform/RegularFile.cpp" "$source_dir/platform/posix/RegularFile.cpp" \
    "$source_dir/platform/PathErrors.cpp" "$source_dir/base/TextEncoding.cpp" \
    -lz -o "$work_dir/savedscan_fuzzer"
cd "$work_dir"
# The reader's own bounds keep every input small in memory; -rss_limit_mb holds it to that.
./savedscan_fuzzer -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 \
    -print_final_stats=1 savedscan-corpus "$source_dir/tests/data/savedscans"
