/*
 * Gives each popup menu its own id from a counter, first 1.
 */
#include "PopupMenu.h"

namespace {

TMenuId nextMenuId()
{
    // Ids start at 1, so 0 always stays free for "no menu".
    static TMenuId last = 0;
    return ++last;
}

} // namespace

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), id_(nextMenuId()) {}
