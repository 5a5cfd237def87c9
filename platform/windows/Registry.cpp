/*
 * Reads and writes registry values through a scoped key handle. TOpenKey either opens an existing
 * key with the requested access or creates one for setting values, always in the 64-bit view, and
 * closes the key when it goes out of scope. ReadValue fetches a value's type and bytes with a size
 * query followed by the read, and the typed readers check that type before decoding the bytes.
 * Failures come back as an empty optional or false, not as error codes. Only DeleteRegistryValue
 * looks at the open status, so that it can treat a missing key as success.
 */
#include "platform/windows/Registry.h"

#include "platform/windows/WinText.h"

#include <windows.h>
#include <algorithm>

namespace korvane::platform {

namespace {

HKEY RootKey(TRegistryRoot root) {
    return root == TRegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// FKey is null whenever opening or creating failed. Status keeps the Win32 result, so a caller can
// tell a missing key apart from a refusal.
class TOpenKey {
public:
    TOpenKey(TRegistryRoot root, std::string_view key, REGSAM access) {
        const auto path = win::Utf8ToWide(key);
        FStatus = RegOpenKeyExW(RootKey(root), path.c_str(), 0, access | KEY_WOW64_64KEY, &FKey);
        if (FStatus != ERROR_SUCCESS) {
            FKey = nullptr;
        }
    }
    // Creates the key and its missing parents.
    TOpenKey(TRegistryRoot root, std::string_view key) {
        const auto path = win::Utf8ToWide(key);
        FStatus = RegCreateKeyExW(RootKey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &FKey, nullptr);
        if (FStatus != ERROR_SUCCESS) {
            FKey = nullptr;
        }
    }
    ~TOpenKey() {
        if (FKey != nullptr) {
            RegCloseKey(FKey);
        }
    }
    TOpenKey(const TOpenKey&) = delete;
    TOpenKey& operator=(const TOpenKey&) = delete;

    HKEY Get() const { return FKey; }
    LONG Status() const { return FStatus; }

private:
    HKEY FKey = nullptr;
    LONG FStatus = ERROR_SUCCESS;
};

// The value's type and bytes; a value that grows between the size query and the read is read
// again.
std::optional<std::vector<std::uint8_t>> ReadValue(TRegistryRoot root, std::string_view key,
                                                   std::string_view name, DWORD& type) {
    const TOpenKey open(root, key, KEY_QUERY_VALUE);
    if (open.Get() == nullptr) {
        return std::nullopt;
    }
    const auto valueName = win::Utf8ToWide(name);
    // There are up to four rounds. ERROR_MORE_DATA means the value grew after its size was taken,
    // so the size is asked for again. After four such rounds the read gives up and returns
    // nothing.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        if (RegQueryValueExW(open.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> data(size);
        const LONG status =
            RegQueryValueExW(open.Get(), valueName.c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_SUCCESS) {
            // The second call sets size to the number of bytes actually stored, which can be fewer
            // than the first call reported.
            data.resize(size);
            return data;
        }
        if (status != ERROR_MORE_DATA) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> ReadRegistryDword(TRegistryRoot root, std::string_view key,
                                               std::string_view name) {
    DWORD type = REG_NONE;
    const auto data = ReadValue(root, key, name, type);
    if (!data || type != REG_DWORD || data->size() != sizeof(std::uint32_t)) {
        return std::nullopt;
    }
    // A REG_DWORD is stored little-endian: the bytes 78 56 34 12 give 0x12345678.
    return static_cast<std::uint32_t>((*data)[0]) | static_cast<std::uint32_t>((*data)[1]) << 8 |
           static_cast<std::uint32_t>((*data)[2]) << 16 |
           static_cast<std::uint32_t>((*data)[3]) << 24;
}

std::optional<std::string> ReadRegistryString(TRegistryRoot root, std::string_view key,
                                              std::string_view name) {
    DWORD type = REG_NONE;
    const auto data = ReadValue(root, key, name, type);
    if (!data || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    // An odd trailing byte is dropped by the integer division. For example, 7 bytes make 3 wide
    // characters from the first 6.
    std::wstring text(data->size() / sizeof(wchar_t), L'\0');
    std::copy(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(text.size() * 2),
              reinterpret_cast<std::uint8_t*>(text.data()));
    // The stored terminator is optional, and some writers store more than one.
    while (!text.empty() && text.back() == L'\0') {
        text.pop_back();
    }
    return win::WideToUtf8(text);
}

std::optional<std::vector<std::uint8_t>>
ReadRegistryBinary(TRegistryRoot root, std::string_view key, std::string_view name) {
    DWORD type = REG_NONE;
    return ReadValue(root, key, name, type);
}

bool WriteRegistryDword(TRegistryRoot root, std::string_view key, std::string_view name,
                        std::uint32_t value) {
    const TOpenKey open(root, key);
    if (open.Get() == nullptr) {
        return false;
    }
    const auto valueName = win::Utf8ToWide(name);
    const DWORD data = value;
    return RegSetValueExW(open.Get(), valueName.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
}

// Because the key is opened with KEY_QUERY_VALUE, this is false for a key that exists but may not
// be read.
bool RegistryKeyExists(TRegistryRoot root, std::string_view key) {
    const TOpenKey open(root, key, KEY_QUERY_VALUE);
    return open.Get() != nullptr;
}

bool CreateRegistryKey(TRegistryRoot root, std::string_view key) {
    const TOpenKey open(root, key);
    return open.Get() != nullptr;
}

bool DeleteRegistryValue(TRegistryRoot root, std::string_view key, std::string_view name) {
    const TOpenKey open(root, key, KEY_SET_VALUE);
    if (open.Get() == nullptr) {
        // A missing key means the value is already gone, which counts as success. Any other
        // refusal to open the key is a failure.
        return open.Status() == ERROR_FILE_NOT_FOUND;
    }
    const auto valueName = win::Utf8ToWide(name);
    const LONG status = RegDeleteValueW(open.Get(), valueName.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

} // namespace korvane::platform
