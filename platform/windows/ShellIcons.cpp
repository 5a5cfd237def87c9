#include "platform/ShellIcons.h"

#include "platform/KnownFolders.h"
#include "platform/ResourceReference.h"
#include "platform/windows/WinText.h"
#include "platform/windows/Wmi.h"

// windows.h and commctrl.h first: the shell headers build on their declarations.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <commoncontrols.h>
#include <shellapi.h>
#include <wrl/client.h>

namespace korvane::platform {

namespace {

constexpr int kStockIconSize = 48;
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t kColourBits = 0x00FFFFFF;

// Owns an icon handle.
class TIcon {
public:
    explicit TIcon(HICON icon) : FIcon(icon) {}
    ~TIcon() {
        if (FIcon != nullptr) {
            DestroyIcon(FIcon);
        }
    }
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    HICON Get() const { return FIcon; }

private:
    HICON FIcon;
};

// Owns the two bitmaps GetIconInfo hands out.
class TIconBitmaps {
public:
    explicit TIconBitmaps(HICON icon) { FValid = GetIconInfo(icon, &FInfo) != FALSE; }
    ~TIconBitmaps() {
        if (FValid) {
            DeleteObject(FInfo.hbmColor);
            DeleteObject(FInfo.hbmMask);
        }
    }
    TIconBitmaps(const TIconBitmaps&) = delete;
    TIconBitmaps& operator=(const TIconBitmaps&) = delete;

    bool Valid() const { return FValid && FInfo.hbmMask != nullptr; }
    HBITMAP Colour() const { return FInfo.hbmColor; }
    HBITMAP Mask() const { return FInfo.hbmMask; }

private:
    ICONINFO FInfo{};
    bool FValid = false;
};

std::optional<BITMAP> BitmapSize(HBITMAP bitmap) {
    BITMAP facts{};
    if (GetObjectW(bitmap, sizeof facts, &facts) == 0 || facts.bmWidth <= 0 ||
        facts.bmHeight <= 0) {
        return std::nullopt;
    }
    return facts;
}

// The pixels of a bitmap as 32-bit 0xAARRGGBB values, top row first; a one-bit mask comes out as
// black (0) and white (0xFFFFFF).
std::optional<std::vector<std::uint32_t>> PixelsOf(HBITMAP bitmap, int width, int height) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != height) {
        return std::nullopt;
    }
    return pixels;
}

// An icon either carries its own alpha channel, or takes its transparency from the AND mask
// (a set bit is a transparent pixel); a monochrome icon keeps both masks stacked in one bitmap.
std::optional<TIconImage> ImageOfIcon(HICON icon) {
    const TIconBitmaps bitmaps(icon);
    if (!bitmaps.Valid()) {
        return std::nullopt;
    }
    const bool monochrome = bitmaps.Colour() == nullptr;
    const auto size = BitmapSize(monochrome ? bitmaps.Mask() : bitmaps.Colour());
    if (!size || (monochrome && size->bmHeight < 2)) {
        return std::nullopt;
    }
    TIconImage image;
    image.Width = size->bmWidth;
    image.Height = monochrome ? size->bmHeight / 2 : size->bmHeight;
    const std::size_t count = static_cast<std::size_t>(image.Width) * image.Height;

    if (monochrome) {
        const auto masks = PixelsOf(bitmaps.Mask(), image.Width, image.Height * 2);
        if (!masks) {
            return std::nullopt;
        }
        image.Argb.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const bool transparent = ((*masks)[i] & kColourBits) != 0;
            image.Argb[i] = transparent ? 0 : ((*masks)[count + i] & kColourBits) | kOpaque;
        }
        return image;
    }

    auto colours = PixelsOf(bitmaps.Colour(), image.Width, image.Height);
    if (!colours) {
        return std::nullopt;
    }
    image.Argb = std::move(*colours);
    for (const auto pixel : image.Argb) {
        if ((pixel & kOpaque) != 0) {
            return image;
        }
    }
    const auto mask = PixelsOf(bitmaps.Mask(), image.Width, image.Height);
    if (!mask) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const bool transparent = ((*mask)[i] & kColourBits) != 0;
        image.Argb[i] = transparent ? 0 : (image.Argb[i] & kColourBits) | kOpaque;
    }
    return image;
}

// The icon resource with that number in a module, at 48 x 48 in default colours. The module is
// mapped as data only: none of its code runs.
HICON LoadModuleIcon(const wchar_t* moduleFile, int resourceNumber) {
    if (resourceNumber <= 0 || resourceNumber > 0xFFFF) {
        return nullptr;
    }
    const HMODULE module = LoadLibraryExW(
        moduleFile, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        return nullptr;
    }
    const auto icon =
        static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(resourceNumber), IMAGE_ICON,
                                      kStockIconSize, kStockIconSize, LR_DEFAULTCOLOR));
    FreeLibrary(module);
    return icon;
}

// The shell's icon for the path, asked for with attributes 0 so that the path itself is not
// read: preferably the image-only icon from the system list of 48 x 48 icons, else the icon the
// shell returned (32 x 32).
std::optional<TIconImage> ShellIconOf(const std::filesystem::path& path) {
    const win::TComScope com;
    SHFILEINFOW info{};
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES) ==
        0) {
        return std::nullopt;
    }
    const TIcon returned(info.hIcon);
    Microsoft::WRL::ComPtr<IImageList> extraLarge;
    if (SUCCEEDED(SHGetImageList(SHIL_EXTRALARGE, IID_PPV_ARGS(&extraLarge)))) {
        HICON icon = nullptr;
        if (SUCCEEDED(extraLarge->GetIcon(info.iIcon, ILD_IMAGE, &icon)) && icon != nullptr) {
            const TIcon large(icon);
            return ImageOfIcon(large.Get());
        }
    }
    if (returned.Get() == nullptr) {
        return std::nullopt;
    }
    return ImageOfIcon(returned.Get());
}

} // namespace

std::optional<TIconImage> GetStockFolderIcon() {
    SHSTOCKICONINFO info{};
    info.cbSize = sizeof info;
    if (FAILED(SHGetStockIconInfo(SIID_FOLDER, 0, &info))) {
        return std::nullopt;
    }
    const TIcon icon(LoadModuleIcon(info.szPath, -info.iIcon));
    if (icon.Get() == nullptr) {
        return std::nullopt;
    }
    return ImageOfIcon(icon.Get());
}

std::optional<TIconImage> GetPathIcon(const std::filesystem::path& path) {
    std::error_code error;
    if (path.native().size() > 3 && std::filesystem::is_directory(path, error)) {
        if (auto folder = GetStockFolderIcon()) {
            return folder;
        }
    }
    return ShellIconOf(path);
}

std::optional<TIconImage> LoadFolderIcon(std::string_view reference) {
    const auto parsed = ParseResourceReference(reference);
    if (!parsed || !parsed->Number) {
        return std::nullopt;
    }
    const auto module = win::ExpandEnvironment(win::Utf8ToWide(parsed->Module));
    if (!module) {
        return std::nullopt;
    }
    const TIcon icon(LoadModuleIcon(module->c_str(), -*parsed->Number));
    if (icon.Get() == nullptr) {
        return std::nullopt;
    }
    return ImageOfIcon(icon.Get());
}

} // namespace korvane::platform
