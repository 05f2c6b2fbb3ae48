// Arbitrary bytes through NumberFromText and CalculatePrices: no crash, no
// sanitizer report, and every outcome one of the three kinds with one of the
// program's exact messages.
#include "CalculationRequest.h"
#include "Exceptions.h"
#include "NumberText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A conversion failure must quote the very text it was given, byte for byte.
bool isConversionMessage(const std::string& message, std::string_view text)
{
    return message == "'" + std::string(text) + "' is not a valid floating point value";
}

// Any arithmetic failure must carry one of the three shared messages exactly.
bool isArithmeticMessage(const std::string& message)
{
    return message == calc::messages::kZeroDivide || message == calc::messages::kInvalidOp
           || message == calc::messages::kOverflow;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    try {
        const calc::Extended value = calc::NumberFromText(bytes, calc::NumberFormatSettings{});
        // A value that converts must be finite; formatting it is only checked for crashes, and its
        // text is ignored.
        check(!value.isNaN() && !value.isInfinity());
        calc::FormatResultText(value, calc::NumberFormatSettings{});
    } catch (const calc::EConvertError& e) {
        check(isConversionMessage(e.message(), bytes));
    }

    // Twelve entries cut from the input at each '|'.
    calc::EntrySet entries;
    std::size_t start = 0;
    for (std::size_t letter = 0; letter < calc::kLetterCount; ++letter) {
        // find gives npos past the last '|', and min turns it into the input's end. With "1|2",
        // entries 0 and 1 get "1" and "2". After that, start lies past the end, and the min calls
        // give the other ten entries empty texts.
        const std::size_t end = std::min(bytes.find('|', start), bytes.size());
        entries.texts[letter] = std::string(bytes.substr(std::min(start, bytes.size()), end - std::min(start, end)));
        start = end + 1;
    }
    const calc::CalculationOutcome outcome = calc::CalculatePrices(entries, calc::NumberFormatSettings{});
    switch (outcome.kind) {
    case calc::CalculationOutcome::MissingValue:
        // A missing value must leave all three results unset.
        check(!outcome.results.fob && !outcome.results.cfr && !outcome.results.cfi);
        break;
    case calc::CalculationOutcome::Computed:
        check(outcome.results.fob && outcome.results.cfr && outcome.results.cfi);
        break;
    case calc::CalculationOutcome::Failed: {
        bool quotesAnEntry = false;
        for (const std::string& text : entries.texts)
            quotesAnEntry = quotesAnEntry || isConversionMessage(outcome.message, text);
        check(quotesAnEntry || isArithmeticMessage(outcome.message));
        // On failure cfi stays unset, and cfr may be set only together with fob, so any partial
        // result is fob, or fob followed by cfr.
        check(!outcome.results.cfi);
        check(!outcome.results.cfr || outcome.results.fob);
        break;
    }
    }
    return 0;
}
