/*
 * Maps each sheet format to its file extension and to the functions that open a reader or writer
 * for it, all through one constant table with a row per format. Callers pick a format from a
 * path's extension, then open a reader or writer on a byte source or sink, and the row supplies
 * the factory. When the build leaves out XLSX, its row keeps null factories: the extension is
 * still recognized, but opening the format throws SheetError.
 */
#include "SheetFormats.h"

#include "PriceListTexts.h"

#ifdef PRICELIST_XLSX
#include "XlsxReader.h"
#include "XlsxWriter.h"
#endif

#include <array>

namespace pricelist {

namespace {

using ReaderFactory = std::unique_ptr<SheetReader> (*)(ByteSource&, const std::string&, const SheetReadOptions&);
using WriterFactory = std::unique_ptr<SheetWriter> (*)(ByteSink&, const std::string&, const SheetWriteOptions&);

std::unique_ptr<SheetReader> OpenCsvReader(ByteSource& source, const std::string& fileName,
                                           const SheetReadOptions& options)
{
    // A sheet name only selects a worksheet inside a workbook, so a CSV read with one is refused
    // rather than quietly ignored.
    if (!options.sheetName.empty())
        throw SheetError(fileName, 0, 0, std::string(texts::kSheetOnlyForXlsx));
    return std::make_unique<CsvReader>(source, fileName, options.csv);
}

std::unique_ptr<SheetWriter> OpenCsvWriter(ByteSink& sink, const std::string& fileName,
                                           const SheetWriteOptions& options)
{
    return std::make_unique<CsvWriter>(sink, options.csv, fileName);
}

#ifdef PRICELIST_XLSX
std::unique_ptr<SheetReader> OpenXlsxReader(ByteSource& source, const std::string& fileName,
                                            const SheetReadOptions& options)
{
    XlsxReadOptions xlsx;
    xlsx.sheet = options.sheetName;
    xlsx.decimalSeparator = options.settings.decimalSeparator;
    return std::make_unique<XlsxReader>(source, fileName, xlsx);
}

// XLSX writing takes no options; the CSV options in SheetWriteOptions do not apply to it.
std::unique_ptr<SheetWriter> OpenXlsxWriter(ByteSink& sink, const std::string& fileName, const SheetWriteOptions&)
{
    return std::make_unique<XlsxWriter>(sink, fileName);
}
#else
// Null factories keep the XLSX row in the table, so its extension is still recognized and
// OpenSheetReader and OpenSheetWriter can report the format as not built.
constexpr ReaderFactory OpenXlsxReader = nullptr;
constexpr WriterFactory OpenXlsxWriter = nullptr;
#endif

struct FormatRow {
    SheetFormat format;
    std::string_view extension;
    ReaderFactory reader; // null: not in this build
    WriterFactory writer;
};

constexpr std::array<FormatRow, 2> kFormats = {{
    {SheetFormat::Csv, ".csv", OpenCsvReader, OpenCsvWriter},
    {SheetFormat::Xlsx, ".xlsx", OpenXlsxReader, OpenXlsxWriter},
}};

const FormatRow& RowOf(SheetFormat format)
{
    for (const FormatRow& row : kFormats)
        if (row.format == format)
            return row;
    return kFormats[0]; // every enumerator has a row
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    // Only the text is lowercased, so each suffix in the table must be written in lowercase. For
    // example, "Prices.XLSX" keeps its last five characters ".XLSX", which lower to ".xlsx" and
    // match.
    text = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

} // namespace

// Rows are tried in table order; a path that is only an extension, such as ".csv", matches as
// well.
std::optional<SheetFormat> SheetFormatOfPath(std::string_view path)
{
    for (const FormatRow& row : kFormats)
        if (EndsWithIgnoringCase(path, row.extension))
            return row.format;
    return std::nullopt;
}

std::string_view SheetFormatExtension(SheetFormat format) { return RowOf(format).extension; }

std::unique_ptr<SheetReader> OpenSheetReader(SheetFormat format, ByteSource& source, const std::string& fileName,
                                             const SheetReadOptions& options)
{
    const FormatRow& row = RowOf(format);
    // This is checked here rather than in each factory, because a null row has no function to
    // call.
    if (row.reader == nullptr)
        throw SheetError(fileName, 0, 0, std::string(texts::kFormatNotBuilt));
    return row.reader(source, fileName, options);
}

std::unique_ptr<SheetWriter> OpenSheetWriter(SheetFormat format, ByteSink& sink, const std::string& fileName,
                                             const SheetWriteOptions& options)
{
    const FormatRow& row = RowOf(format);
    if (row.writer == nullptr)
        throw SheetError(fileName, 0, 0, std::string(texts::kFormatNotBuilt));
    return row.writer(sink, fileName, options);
}

} // namespace pricelist
