// libFuzzer entry for the saved-scan reader: any bytes must either build a tree or be refused with
// a TSavedScanError, within bounded memory and stack.
#include "scan/SavedScan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

class TBytesInput final : public korvane::ISavedScanInput {
public:
    TBytesInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        const auto count = std::min(capacity, FSize - FPosition);
        std::copy_n(FData + FPosition, count, buffer);
        FPosition += count;
        return count;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPosition = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBytesInput input(data, size);
    try {
        const auto scan = korvane::TSavedScan::Read(input, 0);
        scan->ForEach([&](const korvane::TNativeString& key, std::int64_t) {
            static_cast<void>(scan->ListFolder(key));
        });
    } catch (const korvane::TSavedScanError&) {
    }
    return 0;
}
