// Arbitrary bytes as an XLSX workbook: every row read or one refusal naming
// the file, never a crash or a sanitizer report, and no cell beyond the
// limits of a worksheet.
#include "ByteStreams.h"
#include "XlsxReader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pricelist::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    pricelist::XlsxReadOptions options;
    // Small limits, so that the fuzzer meets them instead of running out of memory.
    options.limits.maxMemberBytes = 16 << 20;
    options.limits.ratioCheckedFrom = 1 << 20;
    options.limits.maxSharedStringBytes = 4 << 20;
    try {
        pricelist::XlsxReader reader(source, "fuzz.xlsx", options);
        pricelist::SheetRow row;
        std::uint32_t previous = 0;
        while (reader.next(row)) {
            check(row.number > previous && row.number <= pricelist::kXlsxMaxRows);
            check(!row.cells.empty() && row.cells.size() <= pricelist::kXlsxMaxColumns);
            previous = row.number;
        }
    } catch (const pricelist::SheetError& error) {
        check(std::string_view(error.what()).substr(0, 9) == "fuzz.xlsx");
    }
    return 0;
}
