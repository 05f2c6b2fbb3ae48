#include "Pictures.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

HICON LoadIconResource(const wchar_t* name, int size)
{
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

namespace {

HBITMAP topDownBitmap(int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

} // namespace

HBITMAP MenuBitmapFromIcon(HICON icon, int size)
{
    ICONINFO parts{};
    if (icon == nullptr || !GetIconInfo(icon, &parts))
        return nullptr;
    void* bits = nullptr;
    HBITMAP bitmap = topDownBitmap(size, size, &bits);
    if (bitmap != nullptr) {
        // The colour plane with its alpha as the icon stores it; a picture
        // without alpha takes its transparency from the mask.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size;
        info.bmiHeader.biHeight = -size;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC screen = GetDC(nullptr);
        auto* pixels = static_cast<std::uint32_t*>(bits);
        GetDIBits(screen, parts.hbmColor, 0, size, pixels, &info, DIB_RGB_COLORS);
        bool hasAlpha = false;
        for (int i = 0; i < size * size; ++i)
            hasAlpha = hasAlpha || (pixels[i] >> 24) != 0;
        if (!hasAlpha) {
            std::string mask(static_cast<std::size_t>(size) * size * 4, '\0');
            GetDIBits(screen, parts.hbmMask, 0, size, mask.data(), &info, DIB_RGB_COLORS);
            for (int i = 0; i < size * size; ++i)
                pixels[i] = mask[static_cast<std::size_t>(i) * 4] != 0 ? 0 : (pixels[i] | 0xFF000000u);
        }
        ReleaseDC(nullptr, screen);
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

namespace {

// libjpeg reports errors through a callback that must not return; it jumps
// back to decode(), which owns no C++ object between setjmp and longjmp.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failDecoding(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// Warnings (corrupt data, a premature end) would leave grey filler in the
// picture: they fail the decoding as errors do.
void failOnWarning(j_common_ptr info, int level)
{
    if (level < 0)
        failDecoding(info);
}

bool decode(const unsigned char* bytes, unsigned long length, HBITMAP* bitmap, SIZE* size, ErrorManager* errors)
{
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors->base);
    errors->base.error_exit = failDecoding;
    errors->base.emit_message = failOnWarning;
    if (setjmp(errors->escape)) {
        jpeg_destroy_decompress(&info);
        if (*bitmap != nullptr)
            DeleteObject(*bitmap);
        *bitmap = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, length);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    void* bits = nullptr;
    *bitmap = topDownBitmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height), &bits);
    if (*bitmap == nullptr)
        std::longjmp(errors->escape, 2);
    size->cx = static_cast<LONG>(info.output_width);
    size->cy = static_cast<LONG>(info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = static_cast<JSAMPROW>(bits) + std::size_t{info.output_scanline} * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

HBITMAP DecodeJpegResource(int id, SIZE* size)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const auto* bytes = loaded != nullptr ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    const DWORD length = found != nullptr ? SizeofResource(module, found) : 0;
    if (bytes == nullptr || length == 0)
        throw EJPEG("JPEG error: empty picture data");
    ErrorManager errors{};
    HBITMAP bitmap = nullptr;
    if (!decode(bytes, length, &bitmap, size, &errors))
        throw EJPEG(std::string("JPEG error: ") + (errors.message[0] != '\0' ? errors.message : "out of memory"));
    return bitmap;
}
