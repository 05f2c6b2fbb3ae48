// The calculation core alone in wasm, for the benchmark's comparison with
// the native core: entry texts already in the module's memory, one call, as
// bench_calc calls it. Not part of the page, which reaches the core only
// through the window's handlers.
#include "CalculationRequest.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>

namespace {

calc::EntrySet entries;

} // namespace

extern "C" {

// The twelve entry texts A to L laid end to end in UTF-8, with their byte
// lengths. Returns the outcome kind.
EMSCRIPTEN_KEEPALIVE int pricecalc_calculate(const char* texts, const std::uint32_t* lengths)
{
    std::size_t offset = 0;
    for (std::size_t letter = 0; letter < entries.texts.size(); ++letter) {
        entries.texts[letter].assign(texts + offset, lengths[letter]);
        offset += lengths[letter];
    }
    return calc::CalculatePrices(entries, calc::NumberFormatSettings{}).kind;
}

} // extern "C"
