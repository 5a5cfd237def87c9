// libFuzzer entry for the SMBIOS table parser: any bytes must parse without reading outside them.
#include "system/SmBios.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::TSmBiosInfo info;
    korvane::ParseSmBiosTable({data, size}, info);
    return 0;
}
