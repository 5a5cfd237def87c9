/*
 * Checks the two readers of firmware facts; each is given a root folder and reads the kernel's
 * files beneath it. ReadFirmwareTableFile hands over the raw table file's bytes and fills nothing
 * else. ReadFirmwareIdFields hands over the id folder's files as text, along with the first
 * processor's model, and leaves the raw table empty.
 */
#ifndef _WIN32

#include "platform/posix/FirmwareFiles.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace korvane::platform {
namespace {

void WriteFile(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(FirmwareFilesTest, TheKernelsTableIsHandedOverAsItsBytes) {
    // The table sample comes from the source tree named by this environment variable, and the test
    // fails without it.
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto desktop = fs::path(source) / "tests/data/smbios/desktop.dmi";
    testing::ScratchFolder root;
    const auto table = root.Path() / "sys/firmware/dmi/tables/DMI";
    fs::create_directories(table.parent_path());
    fs::copy_file(desktop, table);
    std::ifstream file(desktop, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    const auto tables = ReadFirmwareTableFile(root.Path());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(tables.RawTable, bytes);
    EXPECT_TRUE(tables.IdFields.empty());

    // Far larger than any table: not one.
    fs::resize_file(table, (1 << 20) + 1);
    // After the resize the file is one byte past 1 MiB. The reader returns an empty table rather
    // than a cut-off one.
    EXPECT_TRUE(ReadFirmwareTableFile(root.Path()).RawTable.empty());

    testing::ScratchFolder empty;
    EXPECT_TRUE(ReadFirmwareTableFile(empty.Path()).RawTable.empty());
}

TEST(FirmwareFilesTest, IdFieldsAndTheProcessorModelAreHandedOverAsRead) {
    testing::ScratchFolder root;
    const auto id = root.Path() / "sys/class/dmi/id";
    WriteFile(id / "sys_vendor", "LENOVO\n");
    WriteFile(id / "chassis_type", "10\n");
    // A subfolder of the id folder is not a field, so power is left out of the map.
    fs::create_directories(id / "power");
    WriteFile(root.Path() / "proc/cpuinfo",
              "processor\t: 0\nmodel name\t: 11th Gen Intel(R) Core(TM) "
              "i7-1165G7 @ 2.80GHz\n\nprocessor\t: 1\nmodel name\t: second\n");
    EXPECT_TRUE(ReadFirmwareTableFile(root.Path()).RawTable.empty());
    const auto tables = ReadFirmwareIdFields(root.Path());
    const std::map<std::string, std::string> fields{{"chassis_type", "10\n"},
                                                    {"sys_vendor", "LENOVO\n"}};
    EXPECT_EQ(tables.IdFields, fields);
    // The model is the text after the colon on the first processor's line, with its leading space
    // kept. The second processor's model is ignored.
    EXPECT_EQ(tables.ProcessorModel, " 11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz");
    EXPECT_TRUE(tables.RawTable.empty());

    testing::ScratchFolder empty;
    const auto none = ReadFirmwareIdFields(empty.Path());
    EXPECT_TRUE(none.IdFields.empty());
    EXPECT_EQ(none.ProcessorModel, "");
}

} // namespace
} // namespace korvane::platform

#endif
