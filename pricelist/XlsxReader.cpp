#include "XlsxReader.h"

#include "ShortestNumberText.h"
#include "XlsxWorkbook.h"
#include "XlsxXmlParser.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <deque>
#include <optional>
#include <utility>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <clocale>
#include <cstdlib>
#endif

namespace pricelist {

namespace {

enum class NumberParse { Ok, Malformed, OutOfRange };

// A number as a sheet stores it: [-]digits[.digits][E[+-]digits].
std::string_view trimmed(std::string_view text)
{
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
        value = negative ? -0.0 : 0.0;
        return NumberParse::Ok;
    }
    return error == std::errc() && end == text.data() + text.size() ? NumberParse::Ok : NumberParse::Malformed;
#else
    std::string copy(text);
    const char point = *std::localeconv()->decimal_point;
    for (char& c : copy) {
        if (c == '.')
            c = point;
    }
    errno = 0;
    value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value))
        return NumberParse::OutOfRange;
    return NumberParse::Ok;
#endif
}

std::size_t codePoints(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::string columnName(std::uint32_t column)
{
    std::string name;
    for (; column > 0; column = (column - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    return name;
}

// The worksheet's rows as expat hands over its elements.
class SheetHandler final : public XmlHandler {
public:
    SheetHandler(const std::string& file, const XlsxSharedStrings& strings, const std::vector<XlsxCellFormat>& formats,
                 char decimalSeparator, std::deque<SheetRow>& ready)
        : file_(file), strings_(strings), formats_(formats), decimalSeparator_(decimalSeparator), ready_(ready)
    {
    }

    std::uint32_t row() const { return rowNumber_; }
    std::uint32_t column() const { return inCell_ ? column_ : 0; }

    void startElement(const XmlName& name, const char** attributes) override
    {
        if (!IsSpreadsheetNamespace(name.uri))
            return;
        const std::string_view local = name.local;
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
            inInline_ = true;
            hasValue_ = true;
        } else if (local == "rPh") {
            ++phonetic_;
        } else if (local == "t" && inInline_ && phonetic_ == 0) {
            collecting_ = &value_;
        }
    }

    void endElement(const XmlName& name) override
    {
        if (!IsSpreadsheetNamespace(name.uri))
            return;
        const std::string_view local = name.local;
        if (local == "sheetData") {
            inSheetData_ = false;
        } else if (local == "row" && inRow_) {
            finishRow();
        } else if (local == "c" && inCell_) {
            finishCell();
        } else if (local == "v" || local == "f" || local == "t") {
            collecting_ = nullptr;
        } else if (local == "is") {
            inInline_ = false;
        } else if (local == "rPh") {
            --phonetic_;
        }
    }

    void characters(std::string_view text) override
    {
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
        throw SheetError(file_, rowNumber_, inCell_ ? column_ : 0, what);
    }

    [[noreturn]] void refuseLength() const
    {
        refuse("the cell holds more than " + std::to_string(kXlsxMaxCellCharacters) + " characters");
    }

    // "12" as a row number, refused when it is no number or beyond the last row.
    std::uint32_t parseRowNumber(std::string_view text)
    {
        std::uint64_t number = 0;
        for (const char c : text) {
            if (c < '0' || c > '9' || text.size() > 10)
                refuse("the row number \"" + std::string(text) + "\" is not a row number");
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        if (text.empty())
            refuse("the row number is empty");
        rowNumber_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(number, UINT32_MAX));
        if (number == 0 || number > kXlsxMaxRows)
            refuse("row " + std::string(text) + " is beyond the last row of a worksheet, " +
                   std::to_string(kXlsxMaxRows));
        return rowNumber_;
    }

    void startRow(const char** attributes)
    {
        const std::uint32_t previous = rowNumber_;
        std::uint32_t number = previous + 1;
        if (const char* r = XmlAttribute(attributes, "r")) {
            number = parseRowNumber(r);
            if (number <= previous)
                refuse("row " + std::to_string(number) + " comes after row " + std::to_string(previous));
        } else if (number > kXlsxMaxRows) {
            rowNumber_ = number;
            refuse("the sheet has more rows than a worksheet can, " + std::to_string(kXlsxMaxRows));
        }
        rowNumber_ = number;
        current_.number = number;
        current_.cells.clear();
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
            for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
                column = column * 26 + static_cast<std::uint32_t>(reference[i] - 'A' + 1);
                if (column > kXlsxMaxColumns) {
                    column_ = kXlsxMaxColumns + 1;
                    inCell_ = true;
                    refuse("the cell " + std::string(reference) + " is beyond the last column of a worksheet, XFD");
                }
                ++letters;
            }
            if (letters == 0)
                refuse("the cell reference \"" + std::string(reference) + "\" is not a cell reference");
            const std::string_view rowPart = reference.substr(i);
            if (rowPart != std::to_string(rowNumber_)) {
                column_ = column;
                inCell_ = true;
                refuse("the cell reference \"" + std::string(reference) + "\" is not in row " +
                       std::to_string(rowNumber_));
            }
        } else if (column > kXlsxMaxColumns) {
            column_ = column;
            inCell_ = true;
            refuse("the row has more cells than a worksheet has columns, up to XFD");
        }
        if (column <= column_) {
            const std::uint32_t previous = column_;
            column_ = column;
            inCell_ = true;
            refuse("the cell " + columnName(column) + std::to_string(rowNumber_) + " comes after " +
                   columnName(previous) + std::to_string(rowNumber_));
        }
        column_ = column;
        inCell_ = true;

        const char* type = XmlAttribute(attributes, "t");
        type_ = type ? type : "n";
        format_ = nullptr;
        if (const char* style = XmlAttribute(attributes, "s")) {
            std::size_t index = 0;
            const std::string_view text(style);
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
            if (error != std::errc() || end != text.data() + text.size())
                refuse("the cell style \"" + std::string(text) + "\" is not a style number");
            if (index < formats_.size())
                format_ = &formats_[index];
            else if (index != 0 || !formats_.empty())
                refuse("the cell style " + std::string(text) + " is not in the workbook's styles");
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
        SheetCell cell;
        if (format_)
            cell.numberFormat = format_->code;
        if (codePoints(formula_) > kXlsxMaxCellCharacters)
            refuseLength();
        cell.formula = std::move(formula_);
        formula_.clear();
        // A formula written without its result has an empty value.
        if (hasValue_ && !(type_ == "n" && trimmed(value_).empty())) {
            if (type_ == "n") {
                takeNumber(cell);
            } else if (type_ == "s") {
                std::size_t index = 0;
                const auto [end, error] = std::from_chars(value_.data(), value_.data() + value_.size(), index);
                if (error != std::errc() || end != value_.data() + value_.size() || value_.empty())
                    refuse("the shared string number \"" + value_ + "\" is not a number");
                if (index >= strings_.size())
                    refuse("the shared string " + value_ + " is not in the workbook's shared strings");
                takeText(cell, strings_[index]);
            } else if (type_ == "inlineStr" || type_ == "str" || type_ == "e" || type_ == "d") {
                // An error value (#DIV/0!) and an ISO date are taken as their text.
                takeText(cell, value_);
            } else if (type_ == "b") {
                if (value_ != "0" && value_ != "1")
                    refuse("the boolean value \"" + value_ + "\" is neither 0 nor 1");
                cell.kind = SheetCell::Kind::Boolean;
                cell.number = value_ == "1" ? 1 : 0;
                cell.entryText = value_ == "1" ? "TRUE" : "FALSE";
            } else {
                refuse("the cell type \"" + type_ + "\" is not one a worksheet has");
            }
        }
        if (cell.kind != SheetCell::Kind::Empty || !cell.formula.empty()) {
            if (current_.cells.size() < column_ - 1)
                current_.cells.resize(column_ - 1);
            current_.cells.push_back(std::move(cell));
        }
        inCell_ = false;
        collecting_ = nullptr;
    }

    void takeNumber(SheetCell& cell)
    {
        double value = 0;
        switch (parseStoredNumber(value_, value)) {
        case NumberParse::Ok: break;
        case NumberParse::Malformed: refuse("the number \"" + value_ + "\" is not a number");
        case NumberParse::OutOfRange: {
            // Only a writer that rounds to too few digits stores such a number
            // (1.797693134862316E+308 for the largest double); its digits are
            // still what the user meant, and the entries' range holds them.
            std::string digits(trimmed(value_));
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
        cell.entryText = NumberEntryText(value, decimalSeparator_, format_ && format_->percentage);
    }

    void takeText(SheetCell& cell, std::string_view text)
    {
        if (codePoints(text) > kXlsxMaxCellCharacters)
            refuseLength();
        cell.kind = SheetCell::Kind::Text;
        cell.entryText.assign(text);
    }

    void finishRow()
    {
        inRow_ = false;
        if (!current_.cells.empty())
            ready_.push_back(std::move(current_));
        current_ = SheetRow{};
    }

    const std::string& file_;
    const XlsxSharedStrings& strings_;
    const std::vector<XlsxCellFormat>& formats_;
    const char decimalSeparator_;
    std::deque<SheetRow>& ready_;

    bool inSheetData_ = false;
    bool inRow_ = false;
    bool inCell_ = false;
    bool inInline_ = false;
    bool hasValue_ = false;
    int phonetic_ = 0;
    std::uint32_t rowNumber_ = 0;
    std::uint32_t column_ = 0;
    SheetRow current_;
    std::string type_;
    const XlsxCellFormat* format_ = nullptr;
    std::string value_;
    std::string formula_;
    std::string* collecting_ = nullptr;
};

} // namespace

struct XlsxReader::State {
    XlsxReadOptions options;
    std::unique_ptr<XlsxArchive> archive;
    XlsxWorkbookParts parts;
    XlsxSharedStrings strings;
    std::vector<XlsxCellFormat> formats;
    std::deque<SheetRow> ready;
    std::unique_ptr<SheetHandler> handler;
    std::unique_ptr<XlsxXmlParser> parser;
    bool parsed = false;
    std::optional<SheetError> failure;
};

XlsxReader::XlsxReader(ByteSource& source, std::string fileName, const XlsxReadOptions& options)
    : state_(std::make_unique<State>())
{
    State& state = *state_;
    state.options = options;
    state.archive = std::make_unique<XlsxArchive>(source, std::move(fileName), options.limits);
    XlsxArchive& archive = *state.archive;
    state.parts = FindWorkbookParts(archive, state.options.sheet);
    if (!state.parts.sharedStringsPart.empty() && archive.contains(state.parts.sharedStringsPart))
        state.strings.read(archive, state.parts.sharedStringsPart);
    if (!state.parts.stylesPart.empty() && archive.contains(state.parts.stylesPart))
        state.formats = ReadCellFormats(archive, state.parts.stylesPart);
    state.handler = std::make_unique<SheetHandler>(archive.name(), state.strings, state.formats,
                                                   state.options.decimalSeparator, state.ready);
    state.parser = std::make_unique<XlsxXmlParser>(archive, state.parts.sheetPart, *state.handler);
}

XlsxReader::~XlsxReader() = default;

bool XlsxReader::next(SheetRow& row)
{
    State& state = *state_;
    if (state.failure)
        throw *state.failure;
    try {
        while (state.ready.empty() && !state.parsed)
            state.parsed = !state.parser->feed();
    } catch (const SheetError& error) {
        // Zip and XML faults know no cell; the handler knows where it was.
        if (error.row() == 0 && state.handler->row() != 0)
            state.failure.emplace(error.file(), state.handler->row(), state.handler->column(), error.reason());
        else
            state.failure.emplace(error);
        state.ready.clear();
        throw *state.failure;
    }
    if (state.ready.empty())
        return false;
    row = std::move(state.ready.front());
    state.ready.pop_front();
    return true;
}

double XlsxReader::progress() const
{
    return state_->archive->progress();
}

const std::string& XlsxReader::sheetName() const
{
    return state_->parts.sheetName;
}

} // namespace pricelist
