// Reads an NTFS volume's master file table the way a scan does, without the rest of the program:
//   mft-read bytes IMAGE   the table's bytes only, the floor for a scan by the table
//   mft-read tree IMAGE    the records parsed and the whole volume's folder-size table built
// Prints the table's size, the records' and folders' counts and the time taken.
#include "platform/VolumeBytes.h"
#include "scan/FolderSizeTable.h"
#include "scan/ntfs/MftReader.h"
#include "scan/ntfs/MftTree.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace korvane;
    if (argc != 3) {
        std::fprintf(stderr, "usage: mft-read bytes|tree IMAGE\n");
        return 2;
    }
    const std::string mode = argv[1];
    const auto started = std::chrono::steady_clock::now();
    const auto volume = platform::OpenVolumeBytes(argv[2]);
    if (!volume) {
        std::fprintf(stderr, "mft-read: cannot open %s\n", argv[2]);
        return 1;
    }
    ntfs::TMftReader reader(*volume);
    std::string why;
    bool done = reader.Open(why);
    TFolderSizeTable table;
    TScanFileTypes types;
    if (done && mode == "bytes") {
        done = reader.ReadBytesOnly(why);
    } else if (done) {
        const std::atomic<bool> stop{false};
        ntfs::TMftTree tree({0, platform::TSizeMeasure::Allocated}, reader.UpCase());
        done = reader.ReadAll(tree, stop, why) &&
               tree.Build("/volume", {}, table, types, TScanFileTypes::kKeptFolderFiles, why);
    }
    if (!done) {
        std::fprintf(stderr, "mft-read: %s\n", why.c_str());
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::printf("%s: table %llu bytes, %llu records, %zu folders in the size table, %.3f s\n",
                mode.c_str(), static_cast<unsigned long long>(reader.TableBytes()),
                static_cast<unsigned long long>(reader.RecordCount()), table.size(), took.count());
    return 0;
}
