/*
 * Writes price-list rows into a libxlsxwriter workbook kept in a scratch file beside the output,
 * then copies that file into the sink. The constructor makes the scratch file, the workbook in
 * constant-memory mode and its one worksheet. write() checks that rows come in ascending order and
 * passes each cell to writeCell(), which picks the libxlsxwriter call by the cell's kind and
 * whether it has a formula; formatFor() keeps one format per number-format code. finish() closes
 * the workbook and streams the file to the sink, and the destructor removes the scratch file in
 * every case.
 */
#include "XlsxWriter.h"

#include "ByteStreams.h"
#include "FilePlatform.h"
#include "XlsxReader.h"
#include "XlsxTexts.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace pricelist {

namespace {

// The prices are shown with the window's eight decimals.
constexpr const char* kAddedNumberFormat = "0.00000000";

} // namespace

XlsxWriter::XlsxWriter(ByteSink& sink, std::string fileName, const XlsxWriteOptions& options)
    : sink_(sink), path_(std::move(fileName))
{
    // The scratch file's path comes back in scratchPath_; only the name is kept, because
    // libxlsxwriter opens the file by name itself.
    std::FILE* scratch = platform::CreateTemporaryBeside(path_, scratchPath_);
    if (!scratch)
        throw SheetError(path_, 0, 0, xlsxtexts::CannotCreateBeside(std::strerror(errno)));
    std::fclose(scratch);
    lxw_workbook_options workbookOptions{};
    // Rows are flushed as they pass, which is why write() refuses to go back to an earlier row.
    workbookOptions.constant_memory = LXW_TRUE;
    workbook_ = workbook_new_opt(scratchPath_.c_str(), &workbookOptions);
    if (!workbook_) {
        platform::RemoveFile(scratchPath_);
        throw SheetError(path_, 0, 0, std::string(xlsxtexts::kCannotCreateWorkbook));
    }
    // A null name lets libxlsxwriter choose its default sheet name.
    worksheet_ = workbook_add_worksheet(workbook_, options.sheetName.empty() ? nullptr : options.sheetName.c_str());
    if (!worksheet_) {
        lxw_workbook_free(workbook_);
        workbook_ = nullptr;
        platform::RemoveFile(scratchPath_);
        throw SheetError(path_, 0, 0, xlsxtexts::BadSheetName(options.sheetName));
    }
}

// workbook_ is still set only when finish() was never reached, so freeing it without closing
// leaves the sink empty. The scratch file goes even after finish(), because its bytes are already
// in the sink.
XlsxWriter::~XlsxWriter()
{
    if (workbook_)
        lxw_workbook_free(workbook_);
    platform::RemoveFile(scratchPath_);
}

// An empty code is General and needs no format. Each distinct code adds one format to the
// workbook, once: ten thousand cells with "0.00" share one entry in formats_.
lxw_format* XlsxWriter::formatFor(const std::string& code)
{
    if (code.empty())
        return nullptr;
    auto found = formats_.find(code);
    if (found == formats_.end()) {
        lxw_format* format = workbook_add_format(workbook_);
        if (!format)
            throw SheetError(path_, 0, 0, xlsxtexts::FormatOutOfMemory(code));
        format_set_num_format(format, code.c_str());
        found = formats_.emplace(code, format).first;
    }
    return found->second;
}

void XlsxWriter::writeCell(std::uint32_t row, std::size_t column, const SheetCell& cell)
{
    // The column is reported 1-based, as the row is.
    if (column >= kXlsxMaxColumns)
        throw SheetError(path_, row, static_cast<std::uint32_t>(column + 1),
                         std::string(xlsxtexts::kTooManyColumns));
    // SheetRow numbers rows from 1 and libxlsxwriter from 0, so row 1 goes to r 0.
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(column);
    lxw_format* const format = formatFor(cell.numberFormat);
    const char* const formula = cell.formula.empty() ? nullptr : cell.formula.c_str();
    lxw_error error = LXW_NO_ERROR;
    switch (cell.kind) {
    // With neither formula nor format nothing is written, and error stays LXW_NO_ERROR.
    case SheetCell::Kind::Empty:
        if (formula)
            error = worksheet_write_formula(worksheet_, r, c, formula, format);
        else if (format)
            error = worksheet_write_blank(worksheet_, r, c, format);
        break;
    case SheetCell::Kind::Text:
        error = formula ? worksheet_write_formula_str(worksheet_, r, c, formula, format, cell.entryText.c_str())
                        : worksheet_write_string(worksheet_, r, c, cell.entryText.c_str(), format);
        break;
    case SheetCell::Kind::Number:
        if (!std::isfinite(cell.number)) {
            // A worksheet has no infinities; the text says what the value was.
            error = worksheet_write_string(worksheet_, r, c, cell.entryText.c_str(), format);
            break;
        }
        error = formula ? worksheet_write_formula_num(worksheet_, r, c, formula, format, cell.number)
                        : worksheet_write_number(worksheet_, r, c, cell.number, format);
        break;
    case SheetCell::Kind::Boolean:
        // libxlsxwriter has no boolean formula result; the value stays as 0 or 1.
        error = formula ? worksheet_write_formula_num(worksheet_, r, c, formula, format, cell.number != 0 ? 1 : 0)
                        : worksheet_write_boolean(worksheet_, r, c, cell.number != 0, format);
        break;
    }
    if (error != LXW_NO_ERROR)
        throw SheetError(path_, row, static_cast<std::uint32_t>(column + 1), xlsxtexts::CellNotWritten(lxw_strerror(error)));
}

void XlsxWriter::write(const SheetRow& row, const std::vector<SheetCell>& added)
{
    if (!workbook_)
        throw SheetError(path_, row.number, 0, std::string(xlsxtexts::kAlreadyFinished));
    // Row 0 is refused because row - 1 in writeCell would wrap around.
    if (row.number == 0 || row.number > kXlsxMaxRows)
        throw SheetError(path_, row.number, 0,
                         xlsxtexts::RowBeyondLast(std::to_string(row.number), kXlsxMaxRows));
    // The constant-memory mode cannot go back to a row it has passed.
    if (row.number <= lastRow_)
        throw SheetError(path_, row.number, 0,
                         xlsxtexts::RowAfterRow(row.number, lastRow_));
    // This is set before the cells are written, so after a failed cell the same row number is
    // refused too.
    lastRow_ = row.number;
    for (std::size_t column = 0; column < row.cells.size(); ++column)
        writeCell(row.number, column, row.cells[column]);
    // Added cells follow the row's own: with three cells, added[0] goes to column index 3. An
    // unformatted number is copied and given the eight-decimal format, so the caller's cell stays
    // as it was.
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (added[i].kind == SheetCell::Kind::Number && added[i].numberFormat.empty()) {
            SheetCell price = added[i];
            price.numberFormat = kAddedNumberFormat;
            writeCell(row.number, row.cells.size() + i, price);
        } else {
            writeCell(row.number, row.cells.size() + i, added[i]);
        }
    }
}

void XlsxWriter::finish()
{
    if (!workbook_)
        return;
    // Cleared before closing, so the destructor never frees the workbook again, whether or not
    // workbook_close succeeds.
    lxw_workbook* const workbook = std::exchange(workbook_, nullptr);
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw SheetError(path_, 0, 0, xlsxtexts::WorkbookNotWritten(lxw_strerror(error)));
    std::FILE* scratch = platform::OpenForReading(scratchPath_);
    if (!scratch)
        throw SheetError(path_, 0, 0, xlsxtexts::WorkbookNotReadBack(std::strerror(errno)));
    std::vector<char> buffer(256 * 1024);
    std::size_t got = 0;
    // A throwing sink still gets the file closed before the exception goes on.
    try {
        while ((got = std::fread(buffer.data(), 1, buffer.size(), scratch)) > 0)
            sink_.write(buffer.data(), got);
    } catch (...) {
        std::fclose(scratch);
        throw;
    }
    // fread returns 0 both at the end and on a read error; only ferror tells them apart.
    const bool failed = std::ferror(scratch) != 0;
    std::fclose(scratch);
    if (failed)
        throw SheetError(path_, 0, 0, xlsxtexts::WorkbookNotReadBack(std::strerror(EIO)));
}

} // namespace pricelist
