// The window's handlers as the page calls them: plain C functions, so the
// page needs no binding library. They are the page's one road into the
// core; the handlers reach the page's fields and boxes through its shell.
#include "Form1Handlers.h"
#include "KeyPress.h"
#include "NumberFormatSettings.h"
#include "PageShell.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>

namespace {

TPageShell pageShell;
form::TForm1Handlers handlers(pageShell);

} // namespace

extern "C" {

// The browser locale's decimal and group separators, as UTF-8 items, under
// the same one-byte rule as the desktop's locale items.
EMSCRIPTEN_KEEPALIVE void pricecalc_load_separators(const char* decimalItem, const char* thousandItem)
{
    pageShell.settings = calc::NumberFormatSettingsFromItems(decimalItem, thousandItem);
}

// The window's handlers, over the page's accessors (Module.pricecalcShell).
EMSCRIPTEN_KEEPALIVE void pricecalc_FormShow() { handlers.FormShow(); }
EMSCRIPTEN_KEEPALIVE void pricecalc_Button17Click() { handlers.Button17Click(); }
EMSCRIPTEN_KEEPALIVE void pricecalc_Button18Click() { handlers.Button18Click(); }
// A menu item's command number, as the page's menu carries it.
EMSCRIPTEN_KEEPALIVE void pricecalc_MenuCommand(int command) { handlers.MenuCommand(command); }
EMSCRIPTEN_KEEPALIVE void pricecalc_EntryCut(int maxLength) { handlers.EntryCut(maxLength); }
EMSCRIPTEN_KEEPALIVE void pricecalc_MessageClosed() { handlers.MessageClosed(); }

// The character a key press types (form/KeyPress.h), or -1 for none; key
// is a form::KeyName.
EMSCRIPTEN_KEEPALIVE int pricecalc_TypedCharacter(int key, std::uint32_t letter, int control, std::uint32_t text)
{
    const form::KeyPress press{static_cast<form::KeyName>(key), letter, control != 0, text};
    const std::optional<char32_t> typed = form::TypedCharacter(press, pageShell.settings.decimalSeparator);
    return typed ? static_cast<int>(*typed) : -1;
}

// The key filter: the character typed, or 0 when it is discarded.
EMSCRIPTEN_KEEPALIVE std::uint32_t pricecalc_Edit4KeyPress(std::uint32_t typed)
{
    char32_t key = typed;
    handlers.Edit4KeyPress(key);
    return key;
}

} // extern "C"
