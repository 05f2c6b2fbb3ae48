// The price-list layer as the page's worker calls it: plain C functions over
// the module's memory. The file's bytes come in, the priced file's bytes go
// out; every answer the worker shows is JSON built here, with the layer's
// own texts.
#include "EntryColumns.h"
#include "NumberFormatSettings.h"
#include "PriceListJob.h"
#include "PriceListTexts.h"
#include "Sheet.h"
#include "SheetFormats.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The worker's postMessage, called between the layer's batches.
EM_JS(void, post_progress, (double rows, double fraction, const char* line), {
    Module.pricelistProgress(rows, fraction, UTF8ToString(line));
});

// Emscripten starts its process with the file mode mask 0777, where a POSIX
// shell hands its programs 022: the layer's scratch files, given the modes
// a new file gets, could not be opened again.
struct PosixFileModeMask {
    PosixFileModeMask() { umask(022); }
} posixFileModeMask;

std::string answer;
pricelist::StringSink output;

void appendJsonString(std::string& json, std::string_view text)
{
    json += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                json += escaped;
            } else {
                json += static_cast<char>(c);
            }
        }
    }
    json += '"';
}

const char* failure(std::string_view text)
{
    answer = "{\"error\":";
    appendJsonString(answer, text);
    answer += '}';
    return answer.c_str();
}

// Refusals as the command line words them.
template <typename Run>
const char* answered(Run run)
{
    try {
        return run();
    } catch (const pricelist::EntryColumnsError& error) {
        std::string lines;
        for (const std::string& problem : error.problems()) lines += (lines.empty() ? "" : "\n") + problem;
        return failure(lines + "\n" + std::string(pricelist::texts::kNothingWritten));
    } catch (const std::exception& error) {
        return failure(error.what());
    }
}

pricelist::SheetFormat formatOf(const std::string& name)
{
    std::optional<pricelist::SheetFormat> format = pricelist::SheetFormatOfPath(name);
    if (!format) throw pricelist::SheetError(name, 0, 0, std::string(pricelist::texts::kUnknownFormat));
    return *format;
}

calc::NumberFormatSettings settings;

pricelist::SheetReadOptions readOptions()
{
    pricelist::SheetReadOptions options;
    options.settings = settings;
    return options;
}

} // namespace

extern "C" {

// The browser locale's separators, under the desktop's one-byte rule: number
// cells are written with the decimal separator the window would read.
EMSCRIPTEN_KEEPALIVE void pricecalc_pricelist_load_separators(const char* decimalItem, const char* thousandItem)
{
    settings = calc::NumberFormatSettingsFromItems(decimalItem, thousandItem);
}

// The header row of the file: {"row":1,"columns":[{"column":"C",
// "header":"含税单价","letter":"A"},...],"entries":[{"letter":"A",
// "caption":"含税单价(A)","columns":["C"],"preset":null},...],"problems":
// [...],"cancelled":"..."}: the columns, the entries with the columns that
// give them, what the sheet's columns alone make impossible (an entry in two
// columns), the text for a run the user stops; or {"error":"..."}.
EMSCRIPTEN_KEEPALIVE const char* pricecalc_pricelist_inspect(const char* bytes, std::size_t size, const char* name)
{
    return answered([&] {
        const std::string fileName = name;
        const pricelist::SheetRow header =
            pricelist::ReadSheetHeader(std::string_view(bytes, size), fileName, readOptions());
        answer = "{\"row\":" + std::to_string(header.number) + ",\"columns\":[";
        bool first = true;
        for (std::uint32_t column = 0; column < header.cells.size(); ++column) {
            const std::string& text = header.cells[column].entryText;
            if (text.empty()) continue;
            const std::optional<calc::Letter> letter = pricelist::EntryOfHeader(text);
            answer += first ? "{\"column\":" : ",{\"column\":";
            first = false;
            appendJsonString(answer, pricelist::ColumnName(column));
            answer += ",\"header\":";
            appendJsonString(answer, text);
            answer += ",\"letter\":";
            if (letter) appendJsonString(answer, std::string(1, pricelist::LetterChar(*letter)));
            else answer += "null";
            answer += '}';
        }
        const auto columnsOf = pricelist::EntryColumnsOfHeader(header);
        std::string problems;
        answer += "],\"entries\":[";
        for (std::size_t index = 0; index < calc::kLetterCount; ++index) {
            const auto letter = static_cast<calc::Letter>(index);
            const std::vector<std::uint32_t>& columns = columnsOf[index];
            answer += index == 0 ? "{\"letter\":" : ",{\"letter\":";
            appendJsonString(answer, std::string(1, pricelist::LetterChar(letter)));
            answer += ",\"caption\":";
            appendJsonString(answer, pricelist::EntryCaption(letter));
            answer += ",\"columns\":[";
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i > 0) answer += ',';
                appendJsonString(answer, pricelist::ColumnName(columns[i]));
            }
            answer += "],\"preset\":";
            if (const auto preset = pricelist::EntryPreset(letter)) appendJsonString(answer, *preset);
            else answer += "null";
            answer += '}';
            if (columns.size() > 1) {
                problems += problems.empty() ? "" : ",";
                appendJsonString(problems, pricelist::texts::EntryInTwoColumns(
                    pricelist::EntryCaption(letter), pricelist::ColumnName(columns[0]),
                    pricelist::ColumnName(columns[1])));
            }
        }
        answer += "],\"problems\":[" + problems + "],\"cancelled\":";
        appendJsonString(answer, pricelist::texts::kCancelled);
        answer += '}';
        return answer.c_str();
    });
}

// Prices the whole file into the format of its own extension. `texts` holds
// the shipment-wide values end to end in UTF-8; `lengths[letter]` is each
// one's byte length, or -1 for no value. Answers {"summary":"..."} (the
// output then waits in pricecalc_pricelist_output) or {"error":"..."}.
EMSCRIPTEN_KEEPALIVE const char* pricecalc_pricelist_price(const char* bytes, std::size_t size, const char* name,
                                                           const char* texts, const std::int32_t* lengths)
{
    output.bytes.clear();
    output.bytes.shrink_to_fit();
    return answered([&] {
        const std::string fileName = name;
        pricelist::JobOptions options;
        options.settings = settings;
        options.read = readOptions();
        options.threads = 1;
        std::size_t offset = 0;
        for (std::size_t letter = 0; letter < calc::kLetterCount; ++letter) {
            if (lengths[letter] < 0) continue;
            options.values[letter] = std::string(texts + offset, static_cast<std::size_t>(lengths[letter]));
            offset += static_cast<std::size_t>(lengths[letter]);
        }
        pricelist::JobHooks hooks;
        hooks.progress = [](const pricelist::JobProgress& progress) {
            const double rate = progress.seconds > 0 ? static_cast<double>(progress.rowsRead) / progress.seconds : 0;
            const std::string line = pricelist::texts::ProgressLine(progress.rowsRead, progress.fraction * 100, rate);
            post_progress(static_cast<double>(progress.rowsRead), progress.fraction, line.c_str());
        };
        const pricelist::JobSummary summary = pricelist::PriceBytes(std::string_view(bytes, size), fileName,
                                                                    formatOf(fileName), output, options, hooks);
        std::string lines = pricelist::texts::SummaryLine(summary.rowsRead, summary.priced, summary.failed,
                                                          summary.seconds);
        for (const auto& [message, count] : summary.failures)
            lines += "\n" + pricelist::texts::FailureLine(count, message);
        answer = "{\"rows\":" + std::to_string(summary.rowsRead) + ",\"priced\":" + std::to_string(summary.priced)
                 + ",\"failed\":" + std::to_string(summary.failed) + ",\"summary\":";
        appendJsonString(answer, lines);
        answer += '}';
        return answer.c_str();
    });
}

EMSCRIPTEN_KEEPALIVE const char* pricecalc_pricelist_output() { return output.bytes.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t pricecalc_pricelist_output_size() { return output.bytes.size(); }

} // extern "C"
