#!/usr/bin/env bash
# Builds the SMBIOS parser with clang's libFuzzer and AddressSanitizer and fuzzes it for a bounded
# time, starting from the kept corpus. New inputs go to a work folder in the build tree; a crash
# leaves its input there for adding to tests/data/smbios/corpus.
# Usage: run_smbios_fuzzer.sh SOURCE_DIR WORK_DIR SECONDS
set -euo pipefail
# Absolute, because the fuzzer runs from inside the work folder.
source_dir=$(cd "$1" && pwd)
work_dir=$2
seconds=$3
mkdir -p "$work_dir/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I "$source_dir" \
    "$source_dir/tests/fuzz/SmBiosFuzzer.cpp" "$source_dir/system/SmBios.cpp" \
    "$source_dir/system/SmBiosNames.cpp" "$source_dir/system/DriveModel.cpp" \
    -o "$work_dir/smbios_fuzzer"
cd "$work_dir"
./smbios_fuzzer -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    corpus "$source_dir/tests/data/smbios/corpus" "$source_dir/tests/data/smbios/seeds"
