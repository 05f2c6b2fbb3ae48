#pragma once
// The program's pictures as Windows draws them: icons from the resources
// at the size a monitor needs, menu pictures, the dialogs' banner.
#include "JpegDecoder.h"

#include <windows.h>

// The icon resource at size by size pixels, from its nearest stored size.
HICON LoadIconResource(const wchar_t* name, int size);
inline HICON LoadIconResource(int id, int size) { return LoadIconResource(MAKEINTRESOURCEW(id), size); }

// A 32-bit bitmap with premultiplied alpha, as a menu item's picture
// needs it; the caller owns it.
HBITMAP MenuBitmapFromIcon(HICON icon, int size);

// The JPEG of an RCDATA resource decoded into a 32-bit top-down bitmap; the
// caller owns it. Throws EJPEG for a picture that is not sound.
HBITMAP DecodeJpegResource(int id, SIZE* size);
