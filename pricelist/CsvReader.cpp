#include "CsvReader.h"

#include "Gb18030.h"
#include "PriceListTexts.h"

#include <algorithm>

namespace pricelist {

namespace {

constexpr std::size_t kPieceSize = 1 << 20;

// UTF-16 units, as spreadsheets count a cell's characters.
std::size_t Utf16Length(const std::string& utf8)
{
    std::size_t units = 0;
    for (unsigned char byte : utf8)
        units += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    return units;
}

} // namespace

CsvReader::CsvReader(ByteSource& source, std::string fileName, const CsvReadOptions& options)
    : source_(source), fileName_(std::move(fileName)), delimiter_(options.delimiter)
{
    if (options.encoding) {
        encoding_ = *options.encoding;
    } else {
        encoding_ = DetectTextEncoding(source_).encoding;
    }
    if (encoding_ == TextEncoding::Utf8) {
        char head[3];
        const std::size_t n = source_.readAt(0, head, sizeof head);
        if (std::string_view(head, n) == kUtf8ByteOrderMark)
            offset_ = n;
    }
}

double CsvReader::progress() const
{
    const std::uint64_t size = source_.size();
    return size == 0 ? 1.0 : std::min(1.0, static_cast<double>(offset_) / static_cast<double>(size));
}

void CsvReader::refuse(std::uint32_t column, const std::string& reason) const
{
    throw SheetError(fileName_, nextRow_, column, reason);
}

bool CsvReader::fill()
{
    text_.erase(0, position_);
    position_ = 0;
    const std::size_t had = text_.size();
    // No bigger than what is left, so that a small input costs little.
    const std::uint64_t left = source_.size() > offset_ ? source_.size() - offset_ : 0;
    piece_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, left + 1)));
    std::string& piece = piece_;
    while (text_.size() == had && !sourceEnded_ && !invalidText_) {
        const std::size_t n = source_.readAt(offset_, piece.data(), piece.size());
        offset_ += n;
        if (n == 0)
            sourceEnded_ = true;
        raw_.append(piece.data(), n);
        std::size_t used;
        if (encoding_ == TextEncoding::Utf8) {
            bool incomplete;
            used = ValidUtf8Prefix(raw_, incomplete);
            text_.append(raw_, 0, used);
            invalidText_ = used < raw_.size() && !incomplete;
        } else {
            bool invalid;
            used = DecodeGb18030(raw_, text_, invalid);
            invalidText_ = invalid;
        }
        raw_.erase(0, used);
        if (sourceEnded_ && !raw_.empty())
            invalidText_ = true; // the input stops inside a character
    }
    return text_.size() > had;
}

bool CsvReader::next(SheetRow& row)
{
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    for (;;) {
        std::size_t count = 0;      // cells of this record begun so far
        bool begun = false;         // anything of the record read, a line break included
        bool anything = false;      // a cell with text
        std::uint32_t quoteRow = 0; // where an open quoted field began
        State state = State::FieldStart;
        SheetCell* cell = nullptr;

        auto beginCell = [&] {
            if (count == kMaxColumns)
                refuse(kMaxColumns + 1, texts::TooManyColumns(kMaxColumns));
            if (count == row.cells.size())
                row.cells.emplace_back();
            cell = &row.cells[count++];
            cell->kind = SheetCell::Kind::Empty;
            cell->entryText.clear();
            cell->number = 0;
            cell->numberFormat.clear();
            cell->formula.clear();
        };
        auto endCell = [&] {
            if (cell->entryText.size() > kMaxCellCharacters && Utf16Length(cell->entryText) > kMaxCellCharacters)
                refuse(static_cast<std::uint32_t>(count), texts::CellTooLong(kMaxCellCharacters));
            if (!cell->entryText.empty()) {
                cell->kind = SheetCell::Kind::Text;
                anything = true;
            }
        };
        // Bounded here before the exact count, which endCell makes.
        auto checkLength = [&] {
            if (cell->entryText.size() > 4 * std::size_t{kMaxCellCharacters})
                refuse(static_cast<std::uint32_t>(count), texts::CellTooLong(kMaxCellCharacters));
        };
        auto append = [&](const char* from, const char* to) {
            cell->entryText.append(from, to);
            checkLength();
        };

        bool recordEnded = false;
        while (!recordEnded) {
            if (position_ == text_.size() && !fill()) {
                if (invalidText_)
                    refuse(static_cast<std::uint32_t>(count + (state == State::FieldStart)),
                           std::string(encoding_ == TextEncoding::Utf8 ? texts::kInvalidUtf8
                                                                        : texts::kInvalidGb18030));
                if (state == State::Quoted)
                    throw SheetError(fileName_, quoteRow, static_cast<std::uint32_t>(count),
                                     std::string(texts::kUnclosedQuote));
                if (!begun && count == 0)
                    return false;
                if (state == State::FieldStart)
                    beginCell();
                endCell();
                break;
            }
            if (skipLineFeed_) {
                skipLineFeed_ = false;
                if (text_[position_] == '\n') {
                    ++position_;
                    continue;
                }
            }
            begun = true;
            const char* p = text_.data() + position_;
            const char* end = text_.data() + text_.size();
            switch (state) {
            case State::FieldStart:
                beginCell();
                if (*p == '"') {
                    state = State::Quoted;
                    quoteRow = nextRow_;
                    ++position_;
                } else {
                    state = State::Unquoted;
                }
                break;
            case State::Unquoted: {
                const char* q = p;
                while (q < end && *q != delimiter_ && *q != '\n' && *q != '\r')
                    ++q;
                append(p, q);
                position_ += static_cast<std::size_t>(q - p);
                if (q == end)
                    break;
                endCell();
                ++position_;
                if (*q == delimiter_) {
                    state = State::FieldStart;
                } else {
                    skipLineFeed_ = *q == '\r';
                    recordEnded = true;
                }
                break;
            }
            case State::Quoted: {
                const char* q = std::find(p, end, '"');
                append(p, q);
                position_ += static_cast<std::size_t>(q - p);
                if (q < end) {
                    state = State::AfterQuote;
                    ++position_;
                }
                break;
            }
            case State::AfterQuote:
                if (*p == '"') {
                    cell->entryText += '"';
                    checkLength();
                    state = State::Quoted;
                    ++position_;
                } else if (*p == delimiter_ || *p == '\n' || *p == '\r') {
                    endCell();
                    ++position_;
                    if (*p == delimiter_) {
                        state = State::FieldStart;
                    } else {
                        skipLineFeed_ = *p == '\r';
                        recordEnded = true;
                    }
                } else {
                    refuse(static_cast<std::uint32_t>(count), std::string(texts::kTextAfterQuote));
                }
                break;
            }
        }

        const std::uint32_t number = nextRow_++;
        if (!anything)
            continue;
        if (number > kMaxRows) {
            nextRow_ = number;
            refuse(0, texts::TooManyRows(kMaxRows));
        }
        row.number = number;
        row.cells.resize(count);
        return true;
    }
}

} // namespace pricelist
