/*
 * Wraps the COM and WMI calls the engine needs. TComScope brings COM up on the calling thread, and
 * only then may TWmiConnection::Connect open a namespace on the local computer. Query runs WQL
 * against that connection and hands each row to a callback, whose IWbemClassObject the property
 * helpers read as text, as an integer array or as raw bytes. TBstr and TVariant own the BSTR and
 * VARIANT buffers these calls fill, so each is freed when its scope ends.
 */
#include "platform/windows/Wmi.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

namespace korvane::platform::win {

namespace {

using Microsoft::WRL::ComPtr;

// Owns a BSTR copied from a view with an explicit length, so the view need not be null-terminated.
class TBstr {
public:
    explicit TBstr(std::wstring_view text)
        : FText(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~TBstr() { SysFreeString(FText); }
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;

    BSTR Get() const { return FText; }

private:
    BSTR FText;
};

// VariantInit leaves the value VT_EMPTY, so the destructor's VariantClear is harmless when no call
// ever filled it.
class TVariant {
public:
    TVariant() { VariantInit(&FValue); }
    ~TVariant() { VariantClear(&FValue); }
    TVariant(const TVariant&) = delete;
    TVariant& operator=(const TVariant&) = delete;

    VARIANT* Get() { return &FValue; }
    VARTYPE Type() const { return FValue.vt; }
    const VARIANT& Value() const { return FValue; }

private:
    VARIANT FValue;
};

// The elements of a one-dimensional integer safe array; nothing for other element types.
std::optional<std::vector<std::int64_t>> IntegerElements(SAFEARRAY* array, VARTYPE elementType) {
    if (array == nullptr || SafeArrayGetDim(array) != 1) {
        return std::nullopt;
    }
    // These defaults make the count zero if the bound calls leave them untouched.
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    // Bounds are inclusive: lower 0 and upper 3 give 4 elements.
    const auto count = upper >= lower ? static_cast<std::size_t>(upper - lower + 1) : 0;
    void* raw = nullptr;
    // The data pointer is only valid while the array is locked, which lasts until
    // SafeArrayUnaccessData below.
    if (FAILED(SafeArrayAccessData(array, &raw))) {
        return std::nullopt;
    }
    std::optional<std::vector<std::int64_t>> result(std::in_place);
    result->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each element is read at the width of its VARTYPE and widened to int64; VT_INT and
        // VT_UINT are read as 32-bit values like VT_I4 and VT_UI4.
        switch (elementType) {
        case VT_UI1:
            result->push_back(static_cast<const std::uint8_t*>(raw)[i]);
            break;
        case VT_I1:
            result->push_back(static_cast<const std::int8_t*>(raw)[i]);
            break;
        case VT_I2:
            result->push_back(static_cast<const std::int16_t*>(raw)[i]);
            break;
        case VT_UI2:
            result->push_back(static_cast<const std::uint16_t*>(raw)[i]);
            break;
        case VT_I4:
        case VT_INT:
            result->push_back(static_cast<const std::int32_t*>(raw)[i]);
            break;
        case VT_UI4:
        case VT_UINT:
            result->push_back(static_cast<const std::uint32_t*>(raw)[i]);
            break;
        case VT_I8:
            result->push_back(static_cast<const std::int64_t*>(raw)[i]);
            break;
        case VT_UI8:
            // An unsigned 64-bit value is converted to signed as it stands.
            result->push_back(static_cast<std::int64_t>(static_cast<const std::uint64_t*>(raw)[i]));
            break;
        default:
            // Any other element type drops the whole result, and setting i to count ends the loop
            // so the array is still unlocked below.
            result.reset();
            i = count;
            break;
        }
    }
    SafeArrayUnaccessData(array);
    return result;
}

std::optional<std::vector<std::int64_t>> IntegerArrayOf(const VARIANT& value) {
    // Only a direct array is read: with VT_BYREF the VARIANT holds a pointer to a SAFEARRAY
    // pointer, not parray itself.
    if ((value.vt & VT_ARRAY) == 0 || (value.vt & VT_BYREF) != 0) {
        return std::nullopt;
    }
    // VT_TYPEMASK strips the VT_ARRAY flag and leaves the element type.
    return IntegerElements(value.parray, static_cast<VARTYPE>(value.vt & VT_TYPEMASK));
}

} // namespace

TComScope::TComScope() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_OK and S_FALSE both count as success and must each be balanced by CoUninitialize;
    // RPC_E_CHANGED_MODE means the thread already has an apartment of the other kind, which is
    // usable but was not opened here, so it is not uninitialised.
    FUninitialize = SUCCEEDED(result);
    FUsable = FUninitialize || result == RPC_E_CHANGED_MODE;
}

TComScope::~TComScope() {
    if (FUninitialize) {
        CoUninitialize();
    }
}

std::optional<TWmiConnection> TWmiConnection::Connect(std::wstring_view wmiNamespace) {
    ComPtr<IWbemLocator> locator;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(locator.GetAddressOf())))) {
        return std::nullopt;
    }
    // The "\\.\" prefix names the local computer, so "root\cimv2" becomes "\\.\root\cimv2".
    const TBstr path(std::wstring(L"\\\\.\\") + std::wstring(wmiNamespace));
    TWmiConnection connection;
    if (FAILED(locator->ConnectServer(path.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      connection.FServices.GetAddressOf()))) {
        return std::nullopt;
    }
    // Without impersonation some providers refuse the calls of a process that did not set up COM
    // security itself.
    CoSetProxyBlanket(connection.FServices.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                      RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    return connection;
}

bool TWmiConnection::Query(std::wstring_view wql, bool returnImmediately,
                           const std::function<bool(IWbemClassObject&)>& onRow) const {
    const TBstr language(L"WQL");
    const TBstr text(wql);
    ComPtr<IEnumWbemClassObject> rows;
    // A forward-only enumerator cannot be reset, so the rows can only be walked once; with
    // returnImmediately the call returns before the results are ready, and Next waits for each row
    // instead.
    const long flags =
        WBEM_FLAG_FORWARD_ONLY | (returnImmediately ? WBEM_FLAG_RETURN_IMMEDIATELY : 0);
    if (FAILED(FServices->ExecQuery(language.Get(), text.Get(), flags, nullptr,
                                    rows.GetAddressOf()))) {
        return false;
    }
    for (;;) {
        // Declared inside the loop so that each row is released before the next one is fetched.
        ComPtr<IWbemClassObject> row;
        ULONG returned = 0;
        const HRESULT result =
            rows->Next(static_cast<long>(WBEM_INFINITE), 1, row.GetAddressOf(), &returned);
        // True is returned whether the walk reached the end, hit an error or was stopped by the
        // callback.
        if (FAILED(result) || returned == 0 || !onRow(*row.Get())) {
            return true;
        }
    }
}

std::optional<std::wstring> WmiTextProperty(IWbemClassObject& object, const wchar_t* name) {
    TVariant value;
    // A null property comes back as VT_NULL and so fails the type test.
    if (FAILED(object.Get(name, 0, value.Get(), nullptr, nullptr)) || value.Type() != VT_BSTR ||
        value.Value().bstrVal == nullptr) {
        return std::nullopt;
    }
    // The length is taken from the BSTR itself, so embedded nulls are kept.
    return std::wstring(value.Value().bstrVal, SysStringLen(value.Value().bstrVal));
}

std::optional<std::vector<std::int64_t>> WmiIntegerArrayProperty(IWbemClassObject& object,
                                                                 const wchar_t* name) {
    TVariant value;
    if (FAILED(object.Get(name, 0, value.Get(), nullptr, nullptr))) {
        return std::nullopt;
    }
    return IntegerArrayOf(value.Value());
}

std::vector<std::uint8_t> WmiArrayPropertiesAsBytes(IWbemClassObject& object) {
    std::vector<std::uint8_t> bytes;
    // WBEM_FLAG_NONSYSTEM_ONLY skips the "__" system properties.
    if (FAILED(object.BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY))) {
        return bytes;
    }
    for (;;) {
        BSTR name = nullptr;
        TVariant value;
        // Any result other than WBEM_S_NO_ERROR, including the end-of-data one, ends the walk;
        // TVariant is made anew each round so that every value is cleared.
        if (object.Next(0, &name, value.Get(), nullptr, nullptr) != WBEM_S_NO_ERROR) {
            break;
        }
        // The caller owns the returned name and must free it even though it is not used.
        SysFreeString(name);
        if (const auto elements = IntegerArrayOf(value.Value())) {
            for (const auto element : *elements) {
                // Only the low byte of each element is kept: 0x1234 becomes 0x34. Scalars and
                // non-integer arrays add nothing.
                bytes.push_back(static_cast<std::uint8_t>(element & 0xFF));
            }
        }
    }
    object.EndEnumeration();
    return bytes;
}

} // namespace korvane::platform::win
