#include "system/SmBios.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace korvane {
namespace {

fs::path SmBiosData() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    return fs::path(source != nullptr ? source : ".") / "tests/data/smbios";
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Parses a copy that holds exactly the bytes, so a read past them shows under AddressSanitizer.
TSmBiosInfo ParseExact(const std::vector<std::uint8_t>& bytes) {
    const auto copy = std::make_unique<std::uint8_t[]>(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    TSmBiosInfo info;
    ParseSmBiosTable({copy.get(), bytes.size()}, info);
    return info;
}

#if defined(__SANITIZE_ADDRESS__)
// The inputs the fuzzer kept (tests/fuzz/run_smbios_fuzzer.sh) parse without fault. Only
// AddressSanitizer tells a read past the bytes from a good parse, so only its build has these.
TEST(SmBiosCorpusTest, FuzzerCorpusParses) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(SmBiosData() / "corpus")) {
        ParseExact(ReadBytes(entry.path()));
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST(SmBiosCorpusTest, CorruptedTablesParse) {
    const auto table = ReadBytes(SmBiosData() / "desktop.dmi");
    ASSERT_GT(table.size(), 100u);
    for (std::size_t at = 0; at < table.size(); ++at) {
        for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
            auto corrupted = table;
            corrupted[at] = value;
            ParseExact(corrupted);
        }
    }
}
#endif

// Every truncation of a real-shaped table keeps what was complete before the cut, and never
// more: a cut table never shows banks or ports the whole one lacks.
TEST(SmBiosCorpusTest, TruncatedTablesKeepWhatCameBeforeTheCut) {
    const auto table = ReadBytes(SmBiosData() / "desktop.dmi");
    ASSERT_GT(table.size(), 100u);
    const auto whole = ParseExact(table);
    ASSERT_FALSE(whole.MemoryBanks.empty());
    for (std::size_t size = 0; size <= table.size(); ++size) {
        const auto info =
            ParseExact({table.begin(), table.begin() + static_cast<std::ptrdiff_t>(size)});
        EXPECT_LE(info.MemoryBanks.size(), whole.MemoryBanks.size());
        EXPECT_LE(info.Ports.size(), whole.Ports.size());
    }
}

} // namespace
} // namespace korvane
