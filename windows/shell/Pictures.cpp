/*
 * Loads icons at a given pixel size, turns them into premultiplied 32-bit menu bitmaps, draws menu
 * pictures centred and decodes JPEG RCDATA resources into bitmaps. Both bitmap paths share
 * topDownBitmap, a 32-bit BI_RGB DIB section whose rows run from the top. So pixel i of a
 * size-by-size bitmap sits at row i / size and column i % size.
 */
#include "Pictures.h"

#include <cstring>
#include <string>

HICON LoadIconResource(const wchar_t* name, int size)
{
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

namespace {

BITMAPINFO topDownInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 is the top row.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

HBITMAP topDownBitmap(int width, int height, void** bits)
{
    const BITMAPINFO info = topDownInfo(width, height);
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

} // namespace

HBITMAP MenuBitmapFromIcon(HICON icon, int size)
{
    ICONINFO parts{};
    // GetIconInfo hands back colour and mask bitmaps that the caller must delete; that happens
    // below even when the DIB section could not be made.
    if (icon == nullptr || !GetIconInfo(icon, &parts))
        return nullptr;
    void* bits = nullptr;
    HBITMAP bitmap = topDownBitmap(size, size, &bits);
    if (bitmap != nullptr) {
        // The colour plane with its alpha as the icon stores it; a picture
        // without alpha takes its transparency from the mask.
        BITMAPINFO info = topDownInfo(size, size);
        HDC screen = GetDC(nullptr);
        auto* pixels = static_cast<std::uint32_t*>(bits);
        GetDIBits(screen, parts.hbmColor, 0, size, pixels, &info, DIB_RGB_COLORS);
        bool hasAlpha = false;
        // A single non-zero alpha byte is enough to treat the icon as carrying its own alpha.
        for (int i = 0; i < size * size; ++i)
            hasAlpha = hasAlpha || (pixels[i] >> 24) != 0;
        if (!hasAlpha) {
            std::string mask(static_cast<std::size_t>(size) * size * 4, '\0');
            GetDIBits(screen, parts.hbmMask, 0, size, mask.data(), &info, DIB_RGB_COLORS);
            // The mask is read as 32-bit pixels, so byte i * 4 belongs to pixel i. A set mask
            // pixel becomes fully transparent (0); any other pixel keeps its colour with alpha
            // forced to 0xFF.
            for (int i = 0; i < size * size; ++i)
                pixels[i] = mask[static_cast<std::size_t>(i) * 4] != 0 ? 0 : (pixels[i] | 0xFF000000u);
        }
        ReleaseDC(nullptr, screen);
        // Premultiplies each channel by alpha. For example, alpha 128 and red 200 give 200 * 128 /
        // 255 = 100.
        for (int i = 0; i < size * size; ++i) {
            const std::uint32_t pixel = pixels[i], alpha = pixel >> 24;
            const auto channel = [&](int shift) { return (((pixel >> shift) & 0xFF) * alpha / 255) << shift; };
            pixels[i] = (alpha << 24) | channel(16) | channel(8) | channel(0);
        }
    }
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    return bitmap;
}

bool SystemBlendsMenuBitmaps()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine is recognised by ntdll exporting wine_get_version. Without ntdll, the system is taken
    // to be Windows.
    return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
}

void DrawMenuPicture(const DRAWITEMSTRUCT& item, HICON icon, int size)
{
    // Centres the icon in the item's rectangle. For example, a 24-pixel-wide item and a 16-pixel
    // icon give left + 4.
    const int left = item.rcItem.left + (item.rcItem.right - item.rcItem.left - size) / 2;
    const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - size) / 2;
    DrawIconEx(item.hDC, left, top, icon, size, size, 0, nullptr, DI_NORMAL);
}

HBITMAP DecodeJpegResource(int id, SIZE* size)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const auto* bytes = loaded != nullptr ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    const DWORD length = found != nullptr ? SizeofResource(module, found) : 0;
    // A missing resource, a failed load and a zero length all end in the same EJPEG.
    if (bytes == nullptr || length == 0)
        throw EJPEG("JPEG error: empty picture data");
    // BGRX is the byte order of a 32-bit BI_RGB DIB in memory. This lets the decoded pixels be
    // copied straight in, provided they fit width * height * 4 bytes.
    const picture::DecodedPicture decoded = picture::DecodeJpeg(bytes, length, picture::PixelOrder::BGRX);
    void* bits = nullptr;
    HBITMAP bitmap = topDownBitmap(decoded.width, decoded.height, &bits);
    if (bitmap == nullptr)
        throw EJPEG("JPEG error: out of memory");
    std::memcpy(bits, decoded.pixels.data(), decoded.pixels.size());
    // size is written only on success; every failure throws before this point.
    size->cx = decoded.width;
    size->cy = decoded.height;
    return bitmap;
}
