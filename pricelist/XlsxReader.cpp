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
#include <deque>
#include <exception>
#include <optional>
#include <utility>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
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
                 char decimalSeparator, std::deque<SheetRow>& ready, std::vector<SheetRow>& spare)
        : file_(file), strings_(strings), formats_(formats), decimalSeparator_(decimalSeparator), ready_(ready),
          spare_(spare)
    {
    }

    std::uint32_t row() const { return rowNumber_; }
    std::uint32_t column() const { return inCell_ ? column_ : 0; }

    // The worksheet is parsed without namespaces: within sheetData only the
    // spreadsheet's own elements may stand.
    void startElement(const XmlName& name, const char** attributes) override
    {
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
        refuse(xlsxtexts::CellTooLong(kXlsxMaxCellCharacters));
    }

    // "12" as a row number, refused when it is no number or beyond the last row.
    std::uint32_t parseRowNumber(std::string_view text)
    {
        std::uint64_t number = 0;
        for (const char c : text) {
            if (c < '0' || c > '9' || text.size() > 10)
                refuse(xlsxtexts::NotARowNumber(text));
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        if (text.empty())
            refuse(xlsxtexts::NotARowNumber(text));
        rowNumber_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(number, UINT32_MAX));
        if (number == 0 || number > kXlsxMaxRows)
            refuse(xlsxtexts::RowBeyondLast(text, kXlsxMaxRows));
        return rowNumber_;
    }

    void startRow(const char** attributes)
    {
        const std::uint32_t previous = rowNumber_;
        std::uint32_t number = previous + 1;
        if (const char* r = XmlAttribute(attributes, "r")) {
            number = parseRowNumber(r);
            if (number <= previous)
                refuse(xlsxtexts::RowAfterRow(number, previous));
        } else if (number > kXlsxMaxRows) {
            rowNumber_ = number;
            refuse(xlsxtexts::TooManyRows(kXlsxMaxRows));
        }
        rowNumber_ = number;
        current_.number = number;
        current_.cells.clear();
        current_.cells.reserve(width_);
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
                    refuse(xlsxtexts::CellBeyondLastColumn(reference));
                }
                ++letters;
            }
            if (letters == 0)
                refuse(xlsxtexts::NotACellReference(reference));
            const std::string_view rowPart = reference.substr(i);
            if (rowPart != std::to_string(rowNumber_)) {
                column_ = column;
                inCell_ = true;
                refuse(xlsxtexts::ReferenceNotInRow(reference, rowNumber_));
            }
        } else if (column > kXlsxMaxColumns) {
            column_ = column;
            inCell_ = true;
            refuse(std::string(xlsxtexts::kTooManyColumns));
        }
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
        type_ = type ? type : "n";
        format_ = nullptr;
        if (const char* style = XmlAttribute(attributes, "s")) {
            std::size_t index = 0;
            const std::string_view text(style);
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
            if (error != std::errc() || end != text.data() + text.size())
                refuse(xlsxtexts::NotAStyleNumber(text));
            if (index < formats_.size())
                format_ = &formats_[index];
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
                    refuse(xlsxtexts::NotASharedStringNumber(value_));
                if (index >= strings_.size())
                    refuse(xlsxtexts::UnknownSharedString(value_));
                takeText(cell, strings_[index]);
            } else if (type_ == "inlineStr" || type_ == "str" || type_ == "e" || type_ == "d") {
                // An error value (#DIV/0!) and an ISO date are taken as their text.
                takeText(cell, value_);
            } else if (type_ == "b") {
                if (value_ != "0" && value_ != "1")
                    refuse(xlsxtexts::NotABoolean(value_));
                cell.kind = SheetCell::Kind::Boolean;
                cell.number = value_ == "1" ? 1 : 0;
                cell.entryText = value_ == "1" ? "TRUE" : "FALSE";
            } else {
                refuse(xlsxtexts::UnknownCellType(type_));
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
        case NumberParse::Malformed: refuse(xlsxtexts::NotANumber(value_));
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
        if (current_.cells.empty())
            return;
        width_ = current_.cells.size();
        ready_.push_back(std::move(current_));
        // A row handed back by next() keeps its cells' memory for the next one.
        if (spare_.empty()) {
            current_ = SheetRow{};
        } else {
            current_ = std::move(spare_.back());
            spare_.pop_back();
        }
    }

    const std::string& file_;
    const XlsxSharedStrings& strings_;
    const std::vector<XlsxCellFormat>& formats_;
    const char decimalSeparator_;
    std::deque<SheetRow>& ready_;
    std::vector<SheetRow>& spare_;
    std::size_t width_ = 0;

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

#if XLSX_READ_AHEAD
// Rows are handed from the parsing thread to next() in chunks.
constexpr std::size_t kChunkRows = 512;
constexpr std::size_t kChunksAhead = 4;
#endif

struct XlsxReader::State {
    XlsxReadOptions options;
    std::unique_ptr<XlsxArchive> archive;
    XlsxWorkbookParts parts;
    XlsxSharedStrings strings;
    std::vector<XlsxCellFormat> formats;
    std::deque<SheetRow> ready;
    std::vector<SheetRow> spare;
    std::unique_ptr<SheetHandler> handler;
    std::unique_ptr<XlsxXmlParser> parser;
    std::atomic<double> progress{0};

    // Parses the next piece into `ready`; false at the end of the sheet.
    bool parseMore()
    {
        try {
            const bool more = parser->feed();
            progress.store(archive->progress(), std::memory_order_relaxed);
            return more;
        } catch (const SheetError& error) {
            // Zip and XML faults know no cell; the handler knows where it was.
            if (error.row() == 0 && handler->row() != 0)
                throw SheetError(error.file(), handler->row(), handler->column(), error.reason());
            throw;
        }
    }

    std::exception_ptr failure;
    std::vector<SheetRow> chunk; // being handed out by next()
    std::size_t handedOut = 0;
#if XLSX_READ_AHEAD
    // The worksheet is parsed on a thread of its own, a few chunks ahead of
    // next(), so that inflating and parsing overlap the pricing and writing.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<SheetRow>> full;
    std::vector<std::vector<SheetRow>> emptied;
    bool finished = false;
    bool stopping = false;
    std::exception_ptr parseFailure;
    std::thread parsing;

    void parseAhead()
    {
        try {
            std::vector<SheetRow> filling;
            bool more = true;
            while (more) {
                more = parseMore();
                while (!ready.empty()) {
                    filling.push_back(std::move(ready.front()));
                    ready.pop_front();
                    if (filling.size() == kChunkRows || (!more && ready.empty())) {
                        if (!handOver(filling))
                            return;
                    }
                }
                if (!more && !filling.empty() && !handOver(filling))
                    return;
            }
            const std::lock_guard lock(mutex);
            finished = true;
        } catch (...) {
            const std::lock_guard lock(mutex);
            parseFailure = std::current_exception();
            finished = true;
        }
        changed.notify_all();
    }

    // Passes a full chunk on and takes back an emptied one, whose rows keep
    // their memory for the rows to come; false once the reader is going.
    bool handOver(std::vector<SheetRow>& filling)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopping || full.size() < kChunksAhead; });
        if (stopping)
            return false;
        full.push_back(std::move(filling));
        filling.clear();
        if (!emptied.empty()) {
            for (SheetRow& row : emptied.back()) {
                if (spare.size() < kChunkRows)
                    spare.push_back(std::move(row));
            }
            filling = std::move(emptied.back());
            filling.clear();
            emptied.pop_back();
        }
        lock.unlock();
        changed.notify_all();
        return true;
    }

    ~State()
    {
        if (parsing.joinable()) {
            {
                const std::lock_guard lock(mutex);
                stopping = true;
            }
            changed.notify_all();
            parsing.join();
        }
    }
#endif

    // The next chunk into `chunk`; false at the end of the sheet.
    bool nextChunk()
    {
#if XLSX_READ_AHEAD
        std::unique_lock lock(mutex);
        if (!chunk.empty() && emptied.size() < kChunksAhead)
            emptied.push_back(std::move(chunk));
        chunk.clear();
        changed.notify_all();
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
        chunk.clear();
        bool more = true;
        while (ready.empty() && more)
            more = parseMore();
        while (!ready.empty()) {
            chunk.push_back(std::move(ready.front()));
            ready.pop_front();
        }
        return !chunk.empty();
#endif
    }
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
                                                   state.options.decimalSeparator, state.ready, state.spare);
    state.parser = std::make_unique<XlsxXmlParser>(archive, state.parts.sheetPart, *state.handler, false);
#if XLSX_READ_AHEAD
    state.parsing = std::thread([&state] { state.parseAhead(); });
#endif
}

XlsxReader::~XlsxReader() = default;

bool XlsxReader::next(SheetRow& row)
{
    State& state = *state_;
    if (state.failure)
        std::rethrow_exception(state.failure);
    if (state.handedOut == state.chunk.size()) {
        state.handedOut = 0;
        try {
            if (!state.nextChunk())
                return false;
        } catch (...) {
            state.failure = std::current_exception();
            throw;
        }
    }
    std::swap(row, state.chunk[state.handedOut++]);
    return true;
}

double XlsxReader::progress() const
{
    return state_->progress.load(std::memory_order_relaxed);
}

const std::string& XlsxReader::sheetName() const
{
    return state_->parts.sheetName;
}

} // namespace pricelist
