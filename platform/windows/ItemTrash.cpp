#include "platform/PathErrors.h"
#include "platform/PathForms.h"
#include "platform/TrashMove.h"
#include "platform/windows/WinError.h"

// windows.h first: the shell headers build on its declarations.
// clang-format off
#include <windows.h>
// clang-format on
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <string>
#include <utility>

namespace korvane::platform {

namespace {

std::error_code ErrorOfResult(HRESULT result) {
    if (HRESULT_FACILITY(result) == FACILITY_WIN32) {
        return win::ErrorOf(HRESULT_CODE(result));
    }
    return {static_cast<int>(result), std::system_category()};
}

// COM for the calling thread while it lives; a thread that has it already keeps its own.
class TComScope {
public:
    TComScope()
        : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~TComScope() {
        if (SUCCEEDED(FResult)) {
            CoUninitialize();
        }
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

private:
    HRESULT FResult;
};

template <class T>
class TComRef {
public:
    TComRef() = default;
    ~TComRef() {
        if (FObject != nullptr) {
            FObject->Release();
        }
    }
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;
    T* operator->() const { return FObject; }
    T* Get() const { return FObject; }
    T** Out() { return &FObject; }

private:
    T* FObject = nullptr;
};

HRESULT Recycle(const std::wstring& path) {
    TComRef<IFileOperation> operation;
    HRESULT result = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation,
                                      reinterpret_cast<void**>(operation.Out()));
    if (FAILED(result)) {
        return result;
    }
    // Without the recycle flag a drive that has no bin would lose the item for good.
    result = operation->SetOperationFlags(FOFX_RECYCLEONDELETE | FOF_NOCONFIRMATION |
                                          FOF_NOERRORUI | FOF_SILENT);
    if (FAILED(result)) {
        return result;
    }
    TComRef<IShellItem> item;
    result = SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem,
                                         reinterpret_cast<void**>(item.Out()));
    if (FAILED(result)) {
        return result;
    }
    result = operation->DeleteItem(item.Get(), nullptr);
    if (FAILED(result)) {
        return result;
    }
    result = operation->PerformOperations();
    if (FAILED(result)) {
        return result;
    }
    BOOL aborted = FALSE;
    if (SUCCEEDED(operation->GetAnyOperationsAborted(&aborted)) && aborted != FALSE) {
        return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    }
    return S_OK;
}

} // namespace

TTrashResult MoveEntryToTrash(const TOpenFolder& parent, TNativeStringView name, TOpenFolder folder,
                              const std::filesystem::path&, const TEntryStatus&) {
    // The item's own handle would keep the shell from moving it.
    folder = TOpenFolder();
    const TComScope com;
    const auto result =
        Recycle(path_forms::WindowsShortForm(path_forms::NativeJoin(parent.Path(), name)));
    if (FAILED(result)) {
        return {TTrashOutcome::Failed, ErrorOfResult(result), {}};
    }
    return {};
}

} // namespace korvane::platform
