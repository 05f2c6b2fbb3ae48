/*
 * Reads one worksheet of an XLSX workbook as SheetRows, in two stages. The constructor opens the
 * zip archive, finds the workbook's parts, and loads the shared strings and cell formats. Expat
 * then streams the worksheet XML through SheetHandler, which only checks row and cell order and
 * cuts each row into a compact binary record. Records travel in chunks (from a parsing thread
 * where threads exist) to nextRaw, and parseRaw turns a record into SheetCells with a const
 * RawRowParser. The first failure is kept and rethrown by every later call, after the rows cut
 * before it.
 */
#include "XlsxReader.h"

#include "ShortestNumberText.h"
#include "XlsxTexts.h"
#include "XlsxWorkbook.h"
#include "XlsxXmlParser.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <optional>
#include <utility>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// In an Emscripten build without thread support, the worksheet is parsed on the caller's thread,
// inside nextRaw.
#define XLSX_READ_AHEAD 0
#else
#define XLSX_READ_AHEAD 1
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <clocale>
#include <cstdlib>
#endif

namespace pricelist {

namespace {

// OutOfRange means only a magnitude too large for a double; underflow is taken as zero.
enum class NumberParse { Ok, Malformed, OutOfRange };

// A number as a sheet stores it: [-]digits[.digits][E[+-]digits].
std::string_view trimmed(std::string_view text)
{
    // Only XML whitespace is trimmed; any other blank makes the number malformed.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

NumberParse parseStoredNumber(std::string_view text, double& value)
{
    text = trimmed(text);
    // std::from_chars accepts no leading '+', so it is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    std::size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    // The grammar is checked before converting, so texts such as "inf" or "nan", which
    // std::from_chars and strtod accept, are refused as malformed. A lone "." has no digits and is
    // refused here.
    if (mantissaDigits == 0)
        return NumberParse::Malformed;
    bool exponentNegative = false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            exponentNegative = text[i++] == '-';
        if (digits() == 0)
            return NumberParse::Malformed;
    }
    if (i != text.size())
        return NumberParse::Malformed;
#if defined(__cpp_lib_to_chars)
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small for any double but zero; too large is no number a sheet holds.
        if (!exponentNegative)
            return NumberParse::OutOfRange;
        // For example, "-1E-400" becomes -0.0, while "1E400" is OutOfRange.
        value = negative ? -0.0 : 0.0;
        return NumberParse::Ok;
    }
    return error == std::errc() && end == text.data() + text.size() ? NumberParse::Ok : NumberParse::Malformed;
#else
    std::string copy(text);
    // strtod reads the locale's decimal point, so each '.' is replaced with it in a copy.
    const char point = *std::localeconv()->decimal_point;
    for (char& c : copy) {
        if (c == '.')
            c = point;
    }
    errno = 0;
    value = std::strtod(copy.c_str(), nullptr);
    // strtod gives a signed zero or the nearest subnormal below the range itself.
    (void)negative;
    if (errno == ERANGE && std::isinf(value) && !exponentNegative)
        return NumberParse::OutOfRange;
    return NumberParse::Ok;
#endif
}

std::size_t codePoints(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which gives one per
        // character of UTF-8 text.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::string columnName(std::uint32_t column)
{
    std::string name;
    // This is bijective base 26. For 28, (28 - 1) % 26 = 1 gives 'B', then (28 - 1) / 26 = 1 gives
    // 'A', so the name is "AB"; zero gives an empty name.
    for (; column > 0; column = (column - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    return name;
}

// A row as the parsing thread leaves it: each cell's column, type, style and
// texts as they stand in the XML, turned into SheetCells elsewhere, on the
// workers, so that the one thread expat runs on does no more than cut.
//   u32 column, u8 type length, type, u32 style + 1 (0: none),
//   u8 has value, u32 value length, value, u32 formula length, formula
void appendNumber(std::string& raw, std::uint32_t number)
{
    char bytes[sizeof number];
    // Native byte order is enough, since RawCells reads the record back in the same process.
    std::memcpy(bytes, &number, sizeof number);
    raw.append(bytes, sizeof number);
}

class RawCells {
public:
    // Reads follow the layout that finishCell writes, so raw must be such a record and must
    // outlive this view.
    explicit RawCells(std::string_view raw) : raw_(raw) {}

    bool atEnd() const { return at_ == raw_.size(); }
    std::uint32_t number()
    {
        std::uint32_t number = 0;
        std::memcpy(&number, raw_.data() + at_, sizeof number);
        at_ += sizeof number;
        return number;
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(raw_[at_++]); }
    std::string_view text(std::size_t length)
    {
        const std::string_view text = raw_.substr(at_, length);
        at_ += length;
        return text;
    }

private:
    std::string_view raw_;
    std::size_t at_ = 0;
};

// Makes the cells of raw rows; const, so that the workers share it.
class RawRowParser {
public:
    RawRowParser(const std::string& file, const XlsxSharedStrings& strings, const std::vector<XlsxCellFormat>& formats,
                 char decimalSeparator)
        : file_(file), strings_(strings), formats_(formats), decimalSeparator_(decimalSeparator)
    {
    }

    // Decodes each cell record in the order finishCell wrote it. It returns false when no cell
    // holds a value or formula, so the caller can skip the row.
    bool parse(std::string_view raw, std::uint32_t number, SheetRow& row) const
    {
        row.number = number;
        row.cells.clear();
        RawCells cells(raw);
        while (!cells.atEnd()) {
            const std::uint32_t column = cells.number();
            const std::string_view type = cells.text(cells.byte());
            const std::uint32_t style = cells.number();
            const bool hasValue = cells.byte() != 0;
            const std::string_view value = cells.text(cells.number());
            const std::string_view formula = cells.text(cells.number());
            const Place place{number, column};
            SheetCell cell;
            // Style 0 means no style; any other value is one more than an index into formats, as
            // startCell stored it after checking the range.
            const XlsxCellFormat* const format = style == 0 ? nullptr : &formats_[style - 1];
            if (format)
                cell.numberFormat = format->code;
            if (codePoints(formula) > kXlsxMaxCellCharacters)
                refuseLength(place);
            cell.formula.assign(formula);
            // A formula written without its result has an empty value.
            if (hasValue && !(type == "n" && trimmed(value).empty()))
                takeValue(place, type, value, format, cell);
            if (cell.kind != SheetCell::Kind::Empty || !cell.formula.empty()) {
                // Columns arrive strictly ascending, so padding with empty cells keeps each cell
                // at index column - 1. A first cell in column 3 pads the row to two cells and
                // lands at index 2.
                if (row.cells.size() < column - 1)
                    row.cells.resize(column - 1);
                row.cells.push_back(std::move(cell));
            }
        }
        return !row.cells.empty();
    }

private:
    struct Place {
        std::uint32_t row;
        std::uint32_t column;
    };

    [[noreturn]] void refuse(Place place, const std::string& what) const
    {
        throw SheetError(file_, place.row, place.column, what);
    }

    [[noreturn]] void refuseLength(Place place) const
    {
        refuse(place, xlsxtexts::CellTooLong(kXlsxMaxCellCharacters));
    }

    void takeValue(Place place, std::string_view type, std::string_view value, const XlsxCellFormat* format,
                   SheetCell& cell) const
    {
        if (type == "n") {
            takeNumber(place, value, format, cell);
        } else if (type == "s") {
            std::size_t index = 0;
            // Shared strings are referenced by a decimal index; empty, signed or trailing text is
            // refused.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
            if (error != std::errc() || end != value.data() + value.size() || value.empty())
                refuse(place, xlsxtexts::NotASharedStringNumber(value));
            if (index >= strings_.size())
                refuse(place, xlsxtexts::UnknownSharedString(value));
            takeText(place, cell, strings_[index]);
        } else if (type == "inlineStr" || type == "str" || type == "e" || type == "d") {
            // An error value (#DIV/0!) and an ISO date are taken as their text.
            takeText(place, cell, value);
        } else if (type == "b") {
            // Only "0" and "1" are accepted; the entry text spells the value as TRUE or FALSE.
            if (value != "0" && value != "1")
                refuse(place, xlsxtexts::NotABoolean(value));
            cell.kind = SheetCell::Kind::Boolean;
            cell.number = value == "1" ? 1 : 0;
            cell.entryText = value == "1" ? "TRUE" : "FALSE";
        } else {
            refuse(place, xlsxtexts::UnknownCellType(type));
        }
    }

    void takeNumber(Place place, std::string_view text, const XlsxCellFormat* format, SheetCell& cell) const
    {
        double value = 0;
        switch (parseStoredNumber(text, value)) {
        case NumberParse::Ok: break;
        // refuse does not return, so this case never falls through.
        case NumberParse::Malformed: refuse(place, xlsxtexts::NotANumber(text));
        case NumberParse::OutOfRange: {
            // Only a writer that rounds to too few digits stores such a number
            // (1.797693134862316E+308 for the largest double); its digits are
            // still what the user meant, and the entries' range holds them.
            std::string digits(trimmed(text));
            // The stored text is kept, with its point turned into the reader's separator when
            // there is one.
            for (char& c : digits) {
                if (c == '.' && decimalSeparator_ != '\0')
                    c = decimalSeparator_;
            }
            cell.kind = SheetCell::Kind::Text;
            cell.entryText = std::move(digits);
            return;
        }
        }
        cell.kind = SheetCell::Kind::Number;
        cell.number = value;
        // The entry text is the shortest text that reads back as the same double, moved two places
        // when the cell's format shows a percentage.
        cell.entryText = NumberEntryText(value, decimalSeparator_, format && format->percentage);
    }

    void takeText(Place place, SheetCell& cell, std::string_view text) const
    {
        if (codePoints(text) > kXlsxMaxCellCharacters)
            refuseLength(place);
        cell.kind = SheetCell::Kind::Text;
        cell.entryText.assign(text);
    }

    const std::string& file_;
    const XlsxSharedStrings& strings_;
    const std::vector<XlsxCellFormat>& formats_;
    const char decimalSeparator_;
};

// One cut row: its cell records in finishCell's layout, and its row number.
struct RawRow {
    std::string cells;
    std::uint32_t number = 0;
};

// Rows cut by the handler; `count` of `rows` are filled, the rest keep
// their memory for the rows to come.
struct RawChunk {
    std::vector<RawRow> rows;
    std::size_t count = 0;
};

// The worksheet's rows as expat hands over its elements, cut into raw rows.
class SheetHandler final : public XmlHandler {
public:
    SheetHandler(const std::string& file, const std::vector<XlsxCellFormat>& formats, const RawRowParser& cells)
        : file_(file), formats_(formats), cells_(cells)
    {
    }

    // Must be called before parsing, because finishRow writes into this chunk.
    void fill(RawChunk& chunk) { chunk_ = &chunk; }

    std::uint32_t row() const { return rowNumber_; }
    // Returns zero outside a cell, so a fault between cells names only the row.
    std::uint32_t column() const { return inCell_ ? column_ : 0; }

    // The faults of the cells before come first, as the rows are read:
    // checked here, when the row's end will never come.
    void checkCellsBefore() const
    {
        // Parses the unfinished row into a scratch row only for the SheetError it may throw; a
        // fault in an earlier cell then wins over the current one.
        if (inRow_ && !current_.empty()) {
            SheetRow scratch;
            cells_.parse(current_, rowNumber_, scratch);
        }
    }

    // The worksheet is parsed without namespaces: within sheetData only the
    // spreadsheet's own elements may stand.
    void startElement(const XmlName& name, const char** attributes) override
    {
        const std::string_view local = name.local;
        // Everything outside sheetData is ignored, and its end switches this off again.
        if (local == "sheetData") {
            inSheetData_ = true;
        } else if (!inSheetData_) {
            return;
        } else if (local == "row") {
            startRow(attributes);
        } else if (local == "c" && inRow_) {
            startCell(attributes);
        } else if (!inCell_) {
            return;
        } else if (local == "v") {
            collecting_ = &value_;
            hasValue_ = true;
        } else if (local == "f") {
            collecting_ = &formula_;
        } else if (local == "is") {
            // An inline string counts as a value even with no text, which then becomes an empty
            // Text cell.
            inInline_ = true;
            hasValue_ = true;
        } else if (local == "rPh") {
            // Phonetic runs are tracked as a nesting depth, and t inside them is not collected, so
            // only the main text becomes the value.
            ++phonetic_;
        } else if (local == "t" && inInline_ && phonetic_ == 0) {
            collecting_ = &value_;
        }
    }

    void endElement(const XmlName& name) override
    {
        const std::string_view local = name.local;
        if (!inSheetData_) {
            return;
        } else if (local == "sheetData") {
            inSheetData_ = false;
        } else if (local == "row" && inRow_) {
            finishRow();
        } else if (local == "c" && inCell_) {
            finishCell();
        } else if (local == "v" || local == "f" || local == "t") {
            // Ending any of these elements stops collecting, so text between elements is dropped.
            collecting_ = nullptr;
        } else if (local == "is") {
            inInline_ = false;
        } else if (local == "rPh") {
            --phonetic_;
        }
    }

    void characters(std::string_view text) override
    {
        // Character data outside v, f and the main t of an inline string is dropped.
        if (!collecting_)
            return;
        // Four bytes are the most a character takes, so this is surely too long.
        if (collecting_->size() + text.size() > 4 * kXlsxMaxCellCharacters)
            refuseLength();
        collecting_->append(text);
    }

private:
    [[noreturn]] void refuse(const std::string& what) const
    {
        // Earlier cells of the row are checked first, so the reported fault is the first one in
        // reading order.
        checkCellsBefore();
        throw SheetError(file_, rowNumber_, inCell_ ? column_ : 0, what);
    }

    [[noreturn]] void refuseLength() const
    {
        refuse(xlsxtexts::CellTooLong(kXlsxMaxCellCharacters));
    }

    // "12" as a row number, refused when it is no number or beyond the last row.
    std::uint32_t parseRowNumber(std::string_view text)
    {
        std::uint64_t number = 0;
        for (const char c : text) {
            // More than ten digits is refused before the number could overflow; ten digits stay
            // far below 2^64.
            if (c < '0' || c > '9' || text.size() > 10)
                refuse(xlsxtexts::NotARowNumber(text));
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        if (text.empty())
            refuse(xlsxtexts::NotARowNumber(text));
        // The row number is set (clamped) before the range check, so the refusal names the row.
        // For example, "0" or a number past kXlsxMaxRows is refused here.
        rowNumber_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(number, UINT32_MAX));
        if (number == 0 || number > kXlsxMaxRows)
            refuse(xlsxtexts::RowBeyondLast(text, kXlsxMaxRows));
        return rowNumber_;
    }

    void startRow(const char** attributes)
    {
        const std::uint32_t previous = rowNumber_;
        // A row without r follows the previous one, and rows must strictly ascend.
        std::uint32_t number = previous + 1;
        current_.clear();
        if (const char* r = XmlAttribute(attributes, "r")) {
            number = parseRowNumber(r);
            if (number <= previous)
                refuse(xlsxtexts::RowAfterRow(number, previous));
        } else if (number > kXlsxMaxRows) {
            rowNumber_ = number;
            refuse(xlsxtexts::TooManyRows(kXlsxMaxRows));
        }
        rowNumber_ = number;
        char digits[12];
        // These are the row's digits, which every cell reference in the row must end with.
        rowText_.assign(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
        inRow_ = true;
        column_ = 0;
    }

    void startCell(const char** attributes)
    {
        std::uint32_t column = column_ + 1;
        if (const char* r = XmlAttribute(attributes, "r")) {
            const std::string_view reference(r);
            std::size_t i = 0;
            std::uint32_t letters = 0;
            column = 0;
            // Only uppercase letters form the column. For "C12", 'C' gives 3 and the rest "12"
            // must equal rowText_, so "C012" is refused; "c12" has no letters and is refused as
            // well.
            for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
                column = column * 26 + static_cast<std::uint32_t>(reference[i] - 'A' + 1);
                if (column > kXlsxMaxColumns) {
                    // column_ and inCell_ are set before these refusals, so SheetError places the
                    // fault at the offending cell.
                    column_ = kXlsxMaxColumns + 1;
                    inCell_ = true;
                    refuse(xlsxtexts::CellBeyondLastColumn(reference));
                }
                ++letters;
            }
            if (letters == 0)
                refuse(xlsxtexts::NotACellReference(reference));
            if (reference.substr(i) != rowText_) {
                column_ = column;
                inCell_ = true;
                refuse(xlsxtexts::ReferenceNotInRow(reference, rowNumber_));
            }
        } else if (column > kXlsxMaxColumns) {
            column_ = column;
            inCell_ = true;
            refuse(std::string(xlsxtexts::kTooManyColumns));
        }
        // Cells must strictly ascend within the row; for example, "B3" after "C3" is refused, and
        // the message names both.
        if (column <= column_) {
            const std::uint32_t previous = column_;
            column_ = column;
            inCell_ = true;
            refuse(xlsxtexts::CellAfterCell(columnName(column) + std::to_string(rowNumber_),
                                            columnName(previous) + std::to_string(rowNumber_)));
        }
        column_ = column;
        inCell_ = true;

        const char* type = XmlAttribute(attributes, "t");
        type_.assign(type ? type : "n");
        // The type's length must fit the single byte the record gives it.
        if (type_.size() > UINT8_MAX)
            refuse(xlsxtexts::UnknownCellType(type_));
        style_ = 0;
        if (const char* style = XmlAttribute(attributes, "s")) {
            std::size_t index = 0;
            const std::string_view text(style);
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
            if (error != std::errc() || end != text.data() + text.size())
                refuse(xlsxtexts::NotAStyleNumber(text));
            // The index is stored plus one so that 0 can mean no style. s="0" is allowed even when
            // no formats were read.
            if (index < formats_.size())
                style_ = static_cast<std::uint32_t>(index + 1);
            else if (index != 0 || !formats_.empty())
                refuse(xlsxtexts::UnknownStyle(text));
        }
        value_.clear();
        formula_.clear();
        hasValue_ = false;
        inInline_ = false;
        phonetic_ = 0;
        collecting_ = nullptr;
    }

    void finishCell()
    {
        inCell_ = false;
        collecting_ = nullptr;
        // A cell with neither value nor formula is no cell at all.
        if (!hasValue_ && formula_.empty())
            return;
        // Appends the record in the layout RawCells reads back: column, type length and type,
        // style, value flag, value length and value, formula length and formula.
        appendNumber(current_, column_);
        current_.push_back(static_cast<char>(type_.size()));
        current_.append(type_);
        appendNumber(current_, style_);
        current_.push_back(hasValue_ ? 1 : 0);
        appendNumber(current_, static_cast<std::uint32_t>(value_.size()));
        current_.append(value_);
        appendNumber(current_, static_cast<std::uint32_t>(formula_.size()));
        current_.append(formula_);
    }

    void finishRow()
    {
        inRow_ = false;
        // A row with no kept cell is not handed on.
        if (current_.empty())
            return;
        RawChunk& chunk = *chunk_;
        // The chunk only grows, and rows past count keep their earlier buffers for reuse.
        if (chunk.count == chunk.rows.size())
            chunk.rows.emplace_back();
        RawRow& row = chunk.rows[chunk.count++];
        // The row handed on leaves its memory for the next one.
        row.cells.swap(current_);
        row.number = rowNumber_;
        current_.clear();
    }

    const std::string& file_;
    const std::vector<XlsxCellFormat>& formats_;
    const RawRowParser& cells_;
    RawChunk* chunk_ = nullptr;

    bool inSheetData_ = false;
    bool inRow_ = false;
    bool inCell_ = false;
    bool inInline_ = false;
    bool hasValue_ = false;
    // Depth of rPh elements around the current point.
    int phonetic_ = 0;
    std::uint32_t rowNumber_ = 0;
    std::string rowText_; // rowNumber_ as the cell references end
    std::uint32_t column_ = 0;
    // The records of the row being read, in finishCell's layout.
    std::string current_;
    std::string type_;
    std::uint32_t style_ = 0;
    std::string value_;
    std::string formula_;
    // The string the next character data goes to: value_, formula_, or nothing.
    std::string* collecting_ = nullptr;
};

} // namespace

#if XLSX_READ_AHEAD
// Rows are handed from the parsing thread to nextRaw() in chunks.
constexpr std::size_t kChunkRows = 512;
// At most this many full chunks wait for nextRaw, so the parsing thread runs at most about 2,048
// rows ahead, plus the chunk it is filling.
constexpr std::size_t kChunksAhead = 4;
#endif

// State is held on the heap, so its address stays fixed for the parsing thread and for the
// references the parsers keep into it.
struct XlsxReader::State {
    XlsxReadOptions options;
    std::unique_ptr<XlsxArchive> archive;
    XlsxWorkbookParts parts;
    XlsxSharedStrings strings;
    std::vector<XlsxCellFormat> formats;
    std::unique_ptr<RawRowParser> cells;
    std::unique_ptr<SheetHandler> handler;
    std::unique_ptr<XlsxXmlParser> parser;
    // Written by whichever thread parses and read by progress(), so it is atomic; relaxed order
    // suffices because no other data is published through it.
    std::atomic<double> progress{0};

    // Parses the next piece into the handler's chunk; false at the end of the sheet.
    bool parseMore()
    {
        try {
            const bool more = parser->feed();
            progress.store(parser->progress(), std::memory_order_relaxed);
            return more;
        } catch (const SheetError& error) {
            // Zip and XML faults know no cell; the handler knows where it was.
            if (error.row() == 0 && handler->row() != 0) {
                handler->checkCellsBefore();
                throw SheetError(error.file(), handler->row(), handler->column(), error.reason());
            }
            throw;
        }
    }

    // The first failure nextRaw met; every later call rethrows it.
    std::exception_ptr failure;
    RawChunk chunk; // being handed out by nextRaw()
    std::size_t handedOut = 0;
    std::string raw; // next()'s row before its cells are made
#if XLSX_READ_AHEAD
    // The worksheet is parsed on a thread of its own, a few chunks ahead of
    // nextRaw(), so that inflating and parsing overlap the pricing and writing.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<RawChunk> full;
    std::vector<RawChunk> emptied;
    bool finished = false;
    bool stopping = false;
    std::exception_ptr parseFailure;
    std::thread parsing;

    void parseAhead()
    {
        RawChunk filling;
        handler->fill(filling);
        try {
            bool more = true;
            while (more) {
                more = parseMore();
                // A chunk is handed on when it holds kChunkRows rows, or at the end of the sheet
                // when it holds any rows at all.
                if ((filling.count >= kChunkRows || (!more && filling.count > 0)) && !handOver(filling))
                    return;
            }
            const std::lock_guard lock(mutex);
            finished = true;
        } catch (...) {
            // The rows cut before the fault are read first: theirs come first.
            const std::lock_guard lock(mutex);
            if (filling.count > 0)
                full.push_back(std::move(filling));
            // finished is set together with the failure so nextChunk stops waiting. It rethrows
            // only once the chunks queued before the failure have been read.
            parseFailure = std::current_exception();
            finished = true;
        }
        changed.notify_all();
    }

    // Passes a full chunk on and takes back an emptied one, whose rows keep
    // their memory for the rows to come; false once the reader is going.
    bool handOver(RawChunk& filling)
    {
        std::unique_lock lock(mutex);
        // Blocks while kChunksAhead chunks are waiting, so parsing never runs further ahead than
        // that.
        changed.wait(lock, [&] { return stopping || full.size() < kChunksAhead; });
        if (stopping)
            return false;
        full.push_back(std::move(filling));
        // A reused chunk brings back its row buffers; without one, filling starts from an empty
        // chunk.
        filling = RawChunk{};
        if (!emptied.empty()) {
            filling = std::move(emptied.back());
            emptied.pop_back();
        }
        filling.count = 0;
        lock.unlock();
        changed.notify_all();
        return true;
    }

    ~State()
    {
        // The destructor body runs before the members are destroyed, so the thread is stopped and
        // joined while the parser and handler it uses still exist. stopping wakes it if it is
        // waiting in handOver.
        if (parsing.joinable()) {
            {
                const std::lock_guard lock(mutex);
                stopping = true;
            }
            changed.notify_all();
            parsing.join();
        }
    }
#else
    std::exception_ptr parseFailure; // after the rows cut before it
    bool finished = false;
#endif

    // The next chunk into `chunk`; false at the end of the sheet.
    bool nextChunk()
    {
#if XLSX_READ_AHEAD
        std::unique_lock lock(mutex);
        // The chunk just read is kept for reuse, with at most kChunksAhead chunks kept.
        if (!chunk.rows.empty() && emptied.size() < kChunksAhead)
            emptied.push_back(std::move(chunk));
        chunk = RawChunk{};
        changed.notify_all();
        // Waits for a chunk or for the end. A failure is rethrown only after the chunks queued
        // before it have been read.
        changed.wait(lock, [&] { return !full.empty() || finished; });
        if (full.empty()) {
            if (parseFailure)
                std::rethrow_exception(parseFailure);
            return false;
        }
        chunk = std::move(full.front());
        full.pop_front();
        lock.unlock();
        changed.notify_all();
        return true;
#else
        if (parseFailure)
            std::rethrow_exception(parseFailure);
        chunk.count = 0;
        handler->fill(chunk);
        try {
            // Parses piece by piece until the chunk holds a row or the sheet ends.
            while (chunk.count == 0 && !finished)
                finished = !parseMore();
        } catch (...) {
            if (chunk.count == 0)
                throw;
            // When rows were already cut, the failure is kept and rethrown on the next call, after
            // these rows have been read.
            parseFailure = std::current_exception();
        }
        return chunk.count > 0;
#endif
    }
};

XlsxReader::XlsxReader(ByteSource& source, std::string fileName, const XlsxReadOptions& options)
    : state_(std::make_unique<State>())
{
    State& state = *state_;
    state.options = options;
    // Each step below uses what the steps before it found: the workbook names the sheet, shared
    // strings and styles parts, and strings and formats must be loaded before any cell is made.
    state.archive = std::make_unique<XlsxArchive>(source, std::move(fileName), options.limits);
    XlsxArchive& archive = *state.archive;
    state.parts = FindWorkbookParts(archive, state.options.sheet);
    // A part that is named but absent is skipped, leaving no shared strings or no formats.
    if (!state.parts.sharedStringsPart.empty() && archive.contains(state.parts.sharedStringsPart))
        state.strings.read(archive, state.parts.sharedStringsPart);
    if (!state.parts.stylesPart.empty() && archive.contains(state.parts.stylesPart))
        state.formats = ReadCellFormats(archive, state.parts.stylesPart);
    state.cells = std::make_unique<RawRowParser>(archive.name(), state.strings, state.formats,
                                                 state.options.decimalSeparator);
    state.handler = std::make_unique<SheetHandler>(archive.name(), state.formats, *state.cells);
    state.parser =
        std::make_unique<XlsxXmlParser>(archive, state.parts.sheetPart, *state.handler, false, XLSX_READ_AHEAD != 0);
#if XLSX_READ_AHEAD
    // The thread is started last, once everything parseAhead uses exists. It captures state rather
    // than this, and state stays valid because State lives on the heap.
    state.parsing = std::thread([&state] { state.parseAhead(); });
#endif
}

XlsxReader::~XlsxReader() = default;

bool XlsxReader::nextRaw(std::string& raw, std::uint32_t& number)
{
    State& state = *state_;
    if (state.failure)
        std::rethrow_exception(state.failure);
    // Once every row of the chunk has been handed out, the next chunk is fetched; false means the
    // sheet has ended.
    if (state.handedOut == state.chunk.count) {
        state.handedOut = 0;
        try {
            if (!state.nextChunk())
                return false;
        } catch (...) {
            // Latched so that every later call rethrows the same failure.
            state.failure = std::current_exception();
            throw;
        }
    }
    RawRow& row = state.chunk.rows[state.handedOut++];
    // Swapping hands the row's buffer to the caller and leaves the caller's old buffer in the
    // chunk, so memory circulates instead of being reallocated.
    raw.swap(row.cells);
    number = row.number;
    return true;
}

// parseRaw is const and uses only the RawRowParser, whose inputs no longer change once the
// constructor ends.
bool XlsxReader::parseRaw(const std::string& raw, std::uint32_t number, SheetRow& row) const
{
    return state_->cells->parse(raw, number, row);
}

bool XlsxReader::next(SheetRow& row)
{
    std::uint32_t number = 0;
    while (nextRaw(state_->raw, number)) {
        // Rows whose cells hold neither a value nor a formula are skipped.
        if (parseRaw(state_->raw, number, row))
            return true;
    }
    return false;
}

double XlsxReader::progress() const
{
    // A relaxed load is enough, since the value orders no other data.
    return state_->progress.load(std::memory_order_relaxed);
}

const std::string& XlsxReader::sheetName() const
{
    return state_->parts.sheetName;
}

} // namespace pricelist
