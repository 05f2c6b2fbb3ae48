#include "BoxText.h"

#include "Utf8.h"

#include <algorithm>
#include <utility>

namespace form {

namespace {

constexpr char32_t kEllipsis = U'\u2026';

bool breaksHere(char32_t character)
{
    return character == U' ' || character == U'\t' || character == U'\n' || character == U'\r'
           || character == U'\u3000';
}

// A run of more than kBoxRunColumns columns keeps its two ends, the
// ellipsis taking one column between them.
// Whether it was cut.
bool appendRun(std::u32string& out, std::u32string_view run)
{
    int columns = 0;
    for (char32_t character : run)
        columns += BoxColumns(character);
    if (columns <= kBoxRunColumns) {
        out.append(run);
        return false;
    }
    const int headColumns = (kBoxRunColumns - 1) / 2, tailColumns = kBoxRunColumns - 1 - headColumns;
    std::size_t head = 0;
    for (int used = 0; head < run.size() && used + BoxColumns(run[head]) <= headColumns; ++head)
        used += BoxColumns(run[head]);
    std::size_t tail = run.size();
    for (int used = 0; tail > head && used + BoxColumns(run[tail - 1]) <= tailColumns; --tail)
        used += BoxColumns(run[tail - 1]);
    out.append(run.substr(0, head));
    out += kEllipsis;
    out.append(run.substr(tail));
    return true;
}

std::u32string cutRuns(std::u32string_view text, bool& cut)
{
    std::u32string out;
    out.reserve(std::min<std::size_t>(text.size(), 4096));
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !breaksHere(text[at]))
            continue;
        cut = appendRun(out, text.substr(start, at - start)) || cut;
        if (at < text.size())
            out += text[at];
        start = at + 1;
    }
    return out;
}

// How many characters from the start (forward) or the end fill `rows`
// rows of the box; a line break ends a row, and so does a row full of
// columns.
template <typename Iterator> std::size_t charactersInRows(Iterator begin, Iterator end, int rows)
{
    int row = 1, column = 0;
    std::size_t count = 0;
    for (Iterator at = begin; at != end; ++at, ++count) {
        if (*at == U'\n') {
            if (++row > rows)
                return count;
            column = 0;
            continue;
        }
        const int width = BoxColumns(*at);
        if (column + width > kBoxRowColumns) {
            if (++row > rows)
                return count;
            column = 0;
        }
        column += width;
    }
    return count;
}

} // namespace

int BoxColumns(char32_t c)
{
    static constexpr std::pair<char32_t, char32_t> kWide[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const auto& [first, last] : kWide)
        if (c >= first && c <= last)
            return 2;
    return 1;
}

std::string BoxText(std::string_view text)
{
    bool cut = false;
    const std::u32string shown = cutRuns(DecodeUtf8(text), cut);
    const int headRows = kBoxRows / 2, tailRows = kBoxRows - headRows;
    if (charactersInRows(shown.begin(), shown.end(), kBoxRows) == shown.size())
        return cut ? EncodeUtf8(shown) : std::string(text);
    // Cut where the box may break, so that the ellipsis stands between two
    // breaks and joins no two runs into one too wide.
    std::size_t kept = charactersInRows(shown.begin(), shown.end(), headRows);
    std::size_t resumed = shown.size() - charactersInRows(shown.rbegin(), shown.rend(), tailRows);
    while (kept > 0 && !breaksHere(shown[kept - 1]))
        --kept;
    while (resumed < shown.size() && !breaksHere(shown[resumed]))
        ++resumed;
    std::u32string out = shown.substr(0, kept);
    out += kEllipsis;
    out.append(shown.substr(resumed));
    return EncodeUtf8(out);
}

} // namespace form
