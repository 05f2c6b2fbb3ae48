/*
 * Reads CSV from a ByteSource in pieces and turns each record into a row of text cells. fill
 * decodes the next piece into text_: UTF-8 is validated in place, GB18030 is transcoded, and a
 * character cut off by a read waits in raw_. nextRaw cuts one record out of text_ with a
 * quote-aware state machine and applies the column and cell-size limits early. parseRaw then
 * splits that record into cells and undoes the quoting. next runs the two in turn and skips
 * records without text; nextRaw and parseRaw are also public, and parseRaw, being const, reads
 * only the file name and the delimiter.
 */
#include "CsvReader.h"

#include "Gb18030.h"
#include "PriceListTexts.h"

#include <algorithm>

namespace pricelist {

namespace {

// The most bytes one read asks for.
constexpr std::size_t kPieceSize = 1 << 20;

// UTF-16 units, as spreadsheets count a cell's characters.
std::size_t Utf16Length(const std::string& utf8)
{
    // Each byte that does not continue a sequence counts one unit, and a four-byte lead counts one
    // more for its surrogate pair, so "a😀" is 3 units.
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
        // Detection reads the source before any parsing starts.
        encoding_ = DetectTextEncoding(source_).encoding;
    }
    // Only these bytes can end a run of ordinary bytes in an unquoted cell, so nextRaw scans past
    // everything else in a tight loop.
    for (unsigned char c : {static_cast<unsigned char>(delimiter_), static_cast<unsigned char>('\n'),
                            static_cast<unsigned char>('\r')})
        special_[c] = true;
    if (encoding_ == TextEncoding::Utf8) {
        char head[3];
        const std::size_t n = source_.readAt(0, head, sizeof head);
        // Reading starts after a leading byte order mark, so the mark never reaches the first
        // cell. This is done only for UTF-8.
        if (std::string_view(head, n) == kUtf8ByteOrderMark)
            offset_ = n;
    }
}

double CsvReader::progress() const
{
    const std::uint64_t size = source_.size();
    // An empty source counts as fully read, and the ratio is capped at 1.
    return size == 0 ? 1.0 : std::min(1.0, static_cast<double>(offset_) / static_cast<double>(size));
}

void CsvReader::refuse(std::uint32_t column, const std::string& reason) const
{
    throw SheetError(fileName_, nextRow_, column, reason);
}

bool CsvReader::fill()
{
    // Text that was already parsed is dropped first, so text_ holds only unparsed text before new
    // text is appended.
    text_.erase(0, position_);
    position_ = 0;
    const std::size_t had = text_.size();
    // No bigger than what is left, so that a small input costs little.
    const std::uint64_t left = source_.size() > offset_ ? source_.size() - offset_ : 0;
    // With 10 bytes left it asks for 11; with none left it still asks for 1, and that empty read
    // marks the end.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, left + 1));
    // A piece can decode to no text, for example when it holds only part of one character, so
    // reading repeats until text arrives, the source ends or invalid bytes stop it.
    while (text_.size() == had && !sourceEnded_ && !invalidText_) {
        std::size_t used;
        if (encoding_ == TextEncoding::Utf8) {
            // Read straight behind the text and checked there; a character
            // the read cut short waits in raw_ for the next.
            const std::size_t base = text_.size();
            // The bytes carried over go first, so a split character is joined with its rest.
            text_ += raw_;
            const std::size_t carried = raw_.size();
            text_.resize(base + carried + want);
            const std::size_t n = source_.readAt(offset_, text_.data() + base + carried, want);
            offset_ += n;
            sourceEnded_ = n == 0;
            text_.resize(base + carried + n);
            bool incomplete;
            used = ValidUtf8Prefix(std::string_view(text_).substr(base), incomplete);
            raw_.assign(text_, base + used);
            text_.resize(base + used);
            // Leftover bytes are invalid unless they are only an unfinished character.
            invalidText_ = !raw_.empty() && !incomplete;
            if (sourceEnded_ && !raw_.empty())
                invalidText_ = true; // the input stops inside a character
            continue;
        }
        piece_.resize(want);
        const std::size_t n = source_.readAt(offset_, piece_.data(), piece_.size());
        offset_ += n;
        if (n == 0)
            sourceEnded_ = true;
        raw_.append(piece_.data(), n);
        bool invalid;
        // The decoded text is appended to text_; the bytes it did not use stay in raw_ for the
        // next read.
        used = DecodeGb18030(raw_, text_, invalid);
        invalidText_ = invalid;
        raw_.erase(0, used);
        if (sourceEnded_ && !raw_.empty())
            invalidText_ = true; // the input stops inside a character
    }
    // False means the end of the input or invalid bytes; callers tell the two apart by
    // invalidText_.
    return text_.size() > had;
}

bool CsvReader::next(SheetRow& row)
{
    std::uint32_t number;
    while (nextRaw(record_, number))
        if (parseRaw(record_, number, row))
            return true;
    return false;
}

namespace {

enum class State { FieldStart, Unquoted, Quoted, AfterQuote };

// Bytes of a cell beyond which it is too long whatever its characters.
constexpr std::size_t kMaxCellBytes = 4 * std::size_t{kMaxCellCharacters};

} // namespace

// The machine's state carries across fill calls because a record can span pieces. The record is
// returned without its line break.
bool CsvReader::nextRaw(std::string& raw, std::uint32_t& number)
{
    raw.clear();
    number = nextRow_;
    State state = State::FieldStart;
    std::uint32_t column = 1;  // the cell being read
    std::size_t cellBytes = 0;
    bool begun = false;        // anything of the record read, a line break included
    for (;;) {
        // At the end of the input, invalid text is refused first, then an open quote. Otherwise a
        // last record without a line break is still returned if anything of it was read.
        if (position_ == text_.size() && !fill()) {
            if (invalidText_)
                refuse(column, std::string(encoding_ == TextEncoding::Utf8 ? texts::kInvalidUtf8
                                                                            : texts::kInvalidGb18030));
            if (state == State::Quoted)
                refuse(column, std::string(texts::kUnclosedQuote));
            ++nextRow_;
            return begun;
        }
        // A CR ended the previous record, so an LF right after it, even at the start of a new
        // piece, completes that break and CRLF counts as one row.
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (text_[position_] == '\n') {
                ++position_;
                continue;
            }
        }
        // Set even when the next byte is a line break, so an empty line becomes an empty record
        // that uses up a row number; next then skips it.
        begun = true;
        const char* const from = text_.data() + position_;
        const char* const end = text_.data() + text_.size();
        const char* p = from;
        bool ended = false;
        for (; p < end && !ended; ++p) {
            if (state == State::Unquoted) {
                // The run of ordinary bytes up to the cell's end, fast.
                const char* q = p;
                while (q < end && !special_[static_cast<unsigned char>(*q)])
                    ++q;
                cellBytes += static_cast<std::size_t>(q - p);
                // A cell within the limit takes at most three bytes per UTF-16 unit, so going past
                // four times the limit is surely too long. The exact count is left to parseRaw.
                if (cellBytes > kMaxCellBytes)
                    refuse(column, texts::CellTooLong(kMaxCellCharacters));
                p = q;
                if (p == end)
                    break;
            }
            const char c = *p;
            // Inside quotes, delimiters and line breaks belong to the cell. A second quote right
            // after AfterQuote reopens Quoted, and that doubled quote counts as one byte.
            if (state == State::Quoted) {
                if (c == '"')
                    state = State::AfterQuote;
                else if (++cellBytes > kMaxCellBytes)
                    refuse(column, texts::CellTooLong(kMaxCellCharacters));
                continue;
            }
            if (c == delimiter_) {
                // Checked before the increment, so a record may have 16384 columns and the 16385th
                // delimiter is refused.
                if (column == kMaxColumns)
                    refuse(kMaxColumns + 1, texts::TooManyColumns(kMaxColumns));
                ++column;
                cellBytes = 0;
                state = State::FieldStart;
            } else if (c == '\n' || c == '\r') {
                // A CR ends the record at once instead of waiting for the next byte, which may not
                // have been read yet.
                skipLineFeed_ = c == '\r';
                ended = true;
            } else if (c == '"' && (state == State::FieldStart || state == State::AfterQuote)) {
                if (state == State::AfterQuote && ++cellBytes > kMaxCellBytes)
                    refuse(column, texts::CellTooLong(kMaxCellCharacters));
                state = State::Quoted;
            } else {
                // Text after a closing quote is the record parser's to refuse.
                state = State::Unquoted;
                if (++cellBytes > kMaxCellBytes)
                    refuse(column, texts::CellTooLong(kMaxCellCharacters));
            }
        }
        // The loop has already stepped past the break byte; subtracting ended leaves that byte out
        // of the record.
        raw.append(from, static_cast<std::size_t>(p - from) - ended);
        position_ += static_cast<std::size_t>(p - from);
        if (ended) {
            ++nextRow_;
            return true;
        }
    }
}

// Fills row from one record, reusing the row's cell storage, and returns whether any cell has
// text.
bool CsvReader::parseRaw(const std::string& raw, std::uint32_t number, SheetRow& row) const
{
    auto refuseAt = [&](std::size_t column, const std::string& reason) {
        throw SheetError(fileName_, number, static_cast<std::uint32_t>(column), reason);
    };
    std::size_t count = 0; // cells begun
    bool anything = false;
    SheetCell* cell = nullptr;
    // Existing cells are reused with every field reset, so values from a previous row never leak
    // into this one.
    auto beginCell = [&] {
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
        // Checking the byte count first avoids the unit count for short cells, since a text never
        // has more units than bytes.
        if (cell->entryText.size() > kMaxCellCharacters && Utf16Length(cell->entryText) > kMaxCellCharacters)
            refuseAt(count, texts::CellTooLong(kMaxCellCharacters));
        if (!cell->entryText.empty()) {
            cell->kind = SheetCell::Kind::Text;
            anything = true;
        }
    };

    const char* p = raw.data();
    const char* const end = p + raw.size();
    for (;;) {
        beginCell();
        if (p < end && *p == '"') {
            // Quoted: up to the closing quote, a doubled quote standing for one.
            for (++p;;) {
                const char* q = std::find(p, end, '"');
                cell->entryText.append(p, q);
                if (q == end) { // the record splitter leaves no quote open
                    p = end;
                    break;
                }
                p = q + 1;
                if (p < end && *p == '"') {
                    cell->entryText += '"';
                    ++p;
                    continue;
                }
                break;
            }
            // After a closing quote, only a delimiter or the end of the record may follow, so "a"b
            // is refused at that cell.
            if (p < end && *p != delimiter_)
                refuseAt(count, std::string(texts::kTextAfterQuote));
        } else {
            const char* q = std::find(p, end, delimiter_);
            cell->entryText.append(p, q);
            p = q;
        }
        endCell();
        if (p == end)
            break;
        ++p; // the delimiter
    }
    // Drops cells left over from a longer row read earlier into the same object.
    row.cells.resize(count);
    row.number = number;
    // Only rows with text are held to the limit, so blank lines beyond it pass.
    if (anything && number > kMaxRows)
        refuseAt(0, texts::TooManyRows(kMaxRows));
    return anything;
}

} // namespace pricelist
