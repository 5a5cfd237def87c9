#pragma once

#include <cstdint>
#include <functional>
#include <objbase.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <wbemidl.h>
#include <wrl/client.h>

// WMI on the local computer with the current user's credentials, for the health and firmware
// queries.
namespace korvane::platform::win {

// COM for the calling thread while the object lives. A thread that already has an apartment of
// the other kind keeps it; COM is usable either way.
class TComScope {
public:
    TComScope();
    ~TComScope();
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

    bool Usable() const { return FUsable; }

private:
    bool FUsable = false;
    bool FUninitialize = false;
};

class TWmiConnection {
public:
    // Connects to a namespace such as "root\cimv2"; nothing when WMI cannot be reached. COM must
    // be initialised on the calling thread.
    static std::optional<TWmiConnection> Connect(std::wstring_view wmiNamespace);

    // Runs a WQL query and hands each result object to `onRow` until it returns false. False when
    // the query could not be run; an error while enumerating ends the walk.
    bool Query(std::wstring_view wql, bool returnImmediately,
               const std::function<bool(IWbemClassObject&)>& onRow) const;

private:
    Microsoft::WRL::ComPtr<IWbemServices> FServices;
};

// The property as text; nothing when it is absent, null or not text.
std::optional<std::wstring> WmiTextProperty(IWbemClassObject& object, const wchar_t* name);
// The elements of an integer array property; nothing when it is absent, null or not such an
// array.
std::optional<std::vector<std::int64_t>> WmiIntegerArrayProperty(IWbemClassObject& object,
                                                                 const wchar_t* name);
// Every element of every non-system array property, each taken as one byte.
std::vector<std::uint8_t> WmiArrayPropertiesAsBytes(IWbemClassObject& object);

} // namespace korvane::platform::win
