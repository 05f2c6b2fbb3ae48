#pragma once
// The shape of the tables generate_layout.py writes from the layout data:
// windows, their controls, the menus and the image lists. Lengths are
// pixels at 96 dpi; the windows scale them to their monitor.
#include "Layout.generated.h"
#include "LayoutCounts.generated.h"

#include <cstddef>

namespace layout {

enum class Kind { Label, Edit, Button, GlyphButton, Panel, Picture, Bevel };
enum class Bevel { None, Raised, Lowered };

struct Rect {
    int left, top, width, height;
};

// As asked of CreateFontW: lfHeight at 96 dpi (negative for a character
// height, positive for a cell height).
struct Font {
    const wchar_t* face;
    int height;
    bool bold;
};

struct Control {
    Kind kind;
    const char* name;
    int id;
    int parent;      // index of the panel that holds it, -1 for the window
    Rect rect;       // in the parent's client area
    unsigned caption; // string table ID, 0 for none
    int font;        // index into kFonts, -1 for the parent's
    int colour;      // 0xRRGGBB, -1 for the parent's
    bool readOnly;
    int maxLength;   // 0 for the control's own limit
    int picture;     // icon resource ID of a glyph; RCDATA ID of a picture label's
                     // picture, its twice-sized one the next; 0 for none
    Bevel bevel;
    int lineColour;  // a bevel's line, 0xRRGGBB
    bool tabStop;
    bool isDefault;
};

struct Window {
    const wchar_t* className;
    unsigned caption;
    Rect rect; // left and top are -1 where the window is centred instead
    int font;
    int colour;
    const Control* controls; // in creation order: the tab order
    std::size_t controlCount;
};

struct MenuItem {
    Menu menu;
    const char* name;
    int command; // 0 for an item that opens a submenu
    unsigned caption;
    int image; // index into ImageList1, -1 for none
    int depth; // 0 on the menu itself, 1 in the submenu above it
};

extern const Font kFonts[kFontCount];
extern const Window kForm1;
extern const Window kFormulafrm;
extern const Window kaboutfrm;
extern const MenuItem kMenuItems[kMenuItemCount];
extern const int kImageList1[kImageList1Count];
extern const int kImageList2[kImageList2Count];

} // namespace layout
