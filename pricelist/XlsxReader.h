#pragma once
// The cells of one worksheet of an XLSX workbook, row by row, streamed
// from the zip without holding the sheet in memory.
#include "Sheet.h"
#include "XlsxArchive.h"

#include <memory>
#include <string>

namespace pricelist {

struct XlsxReadOptions {
    std::string sheet;           // empty: the first worksheet
    char decimalSeparator = '.'; // the one number entries are read with
    XlsxLimits limits;
};

// The limits of the file format itself.
inline constexpr std::uint32_t kXlsxMaxRows = 1048576;
inline constexpr std::uint32_t kXlsxMaxColumns = 16384; // A to XFD
inline constexpr std::size_t kXlsxMaxCellCharacters = 32767;

class ByteSource;

class XlsxReader final : public SheetReader {
public:
    // `fileName` is what refusals call the source, which must outlive the
    // reader. Throws SheetError when it is no workbook or lacks the sheet.
    XlsxReader(ByteSource& source, std::string fileName, const XlsxReadOptions& options);
    ~XlsxReader() override;

    bool next(SheetRow& row) override;
    double progress() const override;

    // The parsing thread only cuts the rows; their cells are made apart.
    bool parsesApart() const override { return true; }
    bool nextRaw(std::string& raw, std::uint32_t& number) override;
    bool parseRaw(const std::string& raw, std::uint32_t number, SheetRow& row) const override;

    const std::string& sheetName() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pricelist
