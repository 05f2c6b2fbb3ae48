#pragma once
// A price list written as an XLSX workbook through libxlsxwriter, a row at a
// time: in its constant-memory mode each row goes to a temporary file as it
// comes, so a million rows take no more memory than ten. libxlsxwriter
// writes to a named file, so the workbook is made in a scratch file beside
// the output and handed to the sink whole (in the browser, in memory).
#include "Sheet.h"

#include <map>
#include <string>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace pricelist {

struct XlsxWriteOptions {
    std::string sheetName; // empty: libxlsxwriter's "Sheet1"
};

class ByteSink;

class XlsxWriter final : public SheetWriter {
public:
    // `fileName` is the output's path, what refusals call it and where the
    // scratch file goes. Nothing reaches the sink before finish(). Throws
    // SheetError.
    XlsxWriter(ByteSink& sink, std::string fileName, const XlsxWriteOptions& options = {});
    // Without finish(), the workbook is dropped and the sink gets nothing.
    ~XlsxWriter() override;
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Rows come in ascending order; `added` follows the row's last cell.
    void write(const SheetRow& row, const std::vector<SheetCell>& added) override;
    void finish() override;

private:
    void writeCell(std::uint32_t row, std::size_t column, const SheetCell& cell);
    lxw_format* formatFor(const std::string& code);

    ByteSink& sink_;
    std::string path_;
    std::string scratchPath_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* worksheet_ = nullptr;
    std::map<std::string, lxw_format*> formats_;
    std::uint32_t lastRow_ = 0;
};

} // namespace pricelist
