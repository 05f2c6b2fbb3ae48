// The calculation core and the window's handlers as the page calls them:
// plain C functions over the module's memory, so the page needs no binding
// library.
#include "CalculationRequest.h"
#include "Form1Handlers.h"
#include "KeyPress.h"
#include "NumberFormatSettings.h"
#include "PageShell.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

TPageShell pageShell;
form::TForm1Handlers handlers(pageShell);
calc::CalculationOutcome lastOutcome;

// The one place where the page's separators reach the core.
calc::CalculationOutcome calculateWithPageSettings(const calc::EntrySet& entries)
{
    return calc::CalculatePrices(entries, pageShell.settings);
}

enum OutcomeText { kFob, kCfr, kCfi, kMessage };

const std::string* outcomeText(int which)
{
    switch (which) {
    case kFob:
        return lastOutcome.results.fob ? &*lastOutcome.results.fob : nullptr;
    case kCfr:
        return lastOutcome.results.cfr ? &*lastOutcome.results.cfr : nullptr;
    case kCfi:
        return lastOutcome.results.cfi ? &*lastOutcome.results.cfi : nullptr;
    case kMessage:
        return lastOutcome.kind == calc::CalculationOutcome::Failed ? &lastOutcome.message : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

extern "C" {

// The browser locale's decimal and group separators, as UTF-8 items, under
// the same one-byte rule as the desktop's locale items.
EMSCRIPTEN_KEEPALIVE void pricecalc_load_separators(const char* decimalItem, const char* thousandItem)
{
    pageShell.settings = calc::NumberFormatSettingsFromItems(decimalItem, thousandItem);
}

EMSCRIPTEN_KEEPALIVE int pricecalc_decimal_separator()
{
    return static_cast<unsigned char>(pageShell.settings.decimalSeparator);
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

// The twelve entry texts A to L laid end to end in UTF-8, with their byte
// lengths. Returns the outcome kind; the texts stay readable until the next call.
EMSCRIPTEN_KEEPALIVE int pricecalc_calculate(const char* texts, const std::uint32_t* lengths)
{
    calc::EntrySet entries;
    std::size_t offset = 0;
    for (std::size_t letter = 0; letter < entries.texts.size(); ++letter) {
        entries.texts[letter].assign(texts + offset, lengths[letter]);
        offset += lengths[letter];
    }
    lastOutcome = calculateWithPageSettings(entries);
    return lastOutcome.kind;
}

// Null when the text is absent from the last outcome.
EMSCRIPTEN_KEEPALIVE const char* pricecalc_outcome_text(int which)
{
    const std::string* text = outcomeText(which);
    return text ? text->data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t pricecalc_outcome_length(int which)
{
    const std::string* text = outcomeText(which);
    return text ? static_cast<std::uint32_t>(text->size()) : 0;
}

} // extern "C"
