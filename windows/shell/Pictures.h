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

// Whether the system draws a menu item's bitmap with its alpha, as Windows
// does since Vista. Wine copies it as it is (inverted when the item is
// highlighted), so there the window draws the pictures itself
// (HBMMENU_CALLBACK), over the item's own background in every state;
// Windows would draw a menu with such items without its visual style.
bool SystemBlendsMenuBitmaps();

// Draws a menu picture as WM_DRAWITEM asks for it: the icon centred in the
// item's picture rectangle, blended over what the menu drew there.
void DrawMenuPicture(const DRAWITEMSTRUCT& item, HICON icon, int size);

// The JPEG of an RCDATA resource decoded into a 32-bit top-down bitmap; the
// caller owns it. Throws EJPEG for a picture that is not sound.
HBITMAP DecodeJpegResource(int id, SIZE* size);
