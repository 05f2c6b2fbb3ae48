#pragma once
// A price list as its readers hand it over and its writers give it back: rows
// of cells, streamed one row at a time, never the whole sheet in memory.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pricelist {

struct SheetCell {
    enum class Kind : std::uint8_t { Empty, Text, Number, Boolean };

    Kind kind = Kind::Empty;
    // What an entry would hold had the user typed this cell: a text cell as
    // it stands; a number as the shortest digits that give back `number`,
    // written with the decimal separator in force (a percentage format moves
    // the point two places: 0.13 gives "13"); a boolean as TRUE or FALSE.
    std::string entryText;
    // Number and Boolean cells: the value as stored (a boolean is 0 or 1).
    double number = 0;
    // XLSX only: the cell's number format code ("0%", "0.00"), empty for
    // General, and a formula's text without its '=', so that a writer gives
    // the cell back as it was; the kind and value are the formula's cached
    // result.
    std::string numberFormat;
    std::string formula;
};

struct SheetRow {
    std::uint32_t number = 0;       // 1-based, as the sheet numbers its rows
    std::vector<SheetCell> cells;   // index 0 is column A; gaps are Empty cells
};

// Every refusal of an input or output names the file and, where it has one,
// the row and column (1-based; 0 where there is none). what() is the one
// line a user is shown, the place in front of the reason.
class SheetError : public std::runtime_error {
public:
    SheetError(std::string file, std::uint32_t row, std::uint32_t column, const std::string& what);

    const std::string& reason() const { return reason_; }
    const std::string& file() const { return file_; }
    std::uint32_t row() const { return row_; }
    std::uint32_t column() const { return column_; }

private:
    std::string reason_;
    std::string file_;
    std::uint32_t row_;
    std::uint32_t column_;
};

class SheetReader {
public:
    virtual ~SheetReader() = default;
    // The next row that holds anything; false at the end of the sheet.
    // Throws SheetError.
    virtual bool next(SheetRow& row) = 0;
    // How far through the input the reader is, 0 to 1.
    virtual double progress() const = 0;

    // A reader that can cut its input into rows cheaply and make their cells
    // apart says so; the job then calls nextRaw() on its own thread and
    // parseRaw() on its workers, in any order, instead of next(). nextRaw()
    // gives every row, empty ones too; parseRaw() says whether the row holds
    // anything. Both throw SheetError.
    virtual bool parsesApart() const { return false; }
    virtual bool nextRaw(std::string& raw, std::uint32_t& number)
    {
        (void)raw, (void)number;
        return false;
    }
    virtual bool parseRaw(const std::string& raw, std::uint32_t number, SheetRow& row) const
    {
        (void)raw, (void)number, (void)row;
        return false;
    }
};

class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    // The row as it was read, followed by the cells the price list adds.
    virtual void write(const SheetRow& row, const std::vector<SheetCell>& added) = 0;
    // Everything written and flushed; the output is complete only after this.
    virtual void finish() = 0;

    // A writer that can make a row's bytes apart from writing them says so;
    // the job then has format() called on its worker threads, in any order,
    // and hands writeBytes() the bytes in row order, instead of calling
    // write(). `previousRow` is the number of the row written before.
    virtual bool formatsApart() const { return false; }
    virtual void format(std::uint32_t previousRow, const SheetRow& row, const std::vector<SheetCell>& added,
                        std::string& bytes) const
    {
        (void)previousRow, (void)row, (void)added, (void)bytes;
    }
    virtual void writeBytes(const std::string& bytes) { (void)bytes; }
};

} // namespace pricelist
