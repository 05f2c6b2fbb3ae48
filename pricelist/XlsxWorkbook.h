#pragma once
// The parts of a workbook that a worksheet's cells refer to: where the
// chosen sheet is, its cell styles' number formats and the shared strings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pricelist {

class XlsxArchive;

struct XlsxWorkbookParts {
    std::string sheetName;
    std::string sheetPart;
    std::string sharedStringsPart; // empty when the workbook has none
    std::string stylesPart;        // empty when the workbook has none
};

// The first worksheet, or the one called `sheetName`. Throws SheetError.
XlsxWorkbookParts FindWorkbookParts(XlsxArchive& archive, const std::string& sheetName);

struct XlsxCellFormat {
    std::string code; // empty for General
    bool percentage = false;
};

// Indexed by a cell's style (its s attribute).
std::vector<XlsxCellFormat> ReadCellFormats(XlsxArchive& archive, const std::string& part);

class XlsxSharedStrings {
public:
    void read(XlsxArchive& archive, const std::string& part);
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t index) const
    {
        const std::uint64_t begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(text_).substr(begin, ends_[index] - begin);
    }

private:
    // One buffer for every string: a table of a million short strings
    // would otherwise cost more in allocations than in text.
    std::string text_;
    std::vector<std::uint64_t> ends_;
};

// A part's name as a Target attribute gives it, relative to `sourcePart`.
std::string ResolvePartName(std::string_view sourcePart, std::string_view target);

} // namespace pricelist
