// Generated entry sets and what the window's handlers make of each on the
// native core, one JSON line per set, for the comparison with the same
// handlers in the page's wasm module under node.
//
//   differential_rows COUNT SEED SEPARATOR
//
// Each line: {"fields":{"Edit4":...},"calls":[...],"messages":[...]}: the
// entry fields' texts, then what OK did through a recording shell (the
// shell calls, in order, and each box asked for, {"kind":"information" or
// "error","caption":...,"text":...,"button":...}).
#include "CalculationRequest.h"
#include "EntryTable.h"
#include "Form1Handlers.h"
#include "ProgramTexts.h"
#include "RecordingShell.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// splitmix64: the same sequence from a seed on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
    bool oneIn(unsigned n) { return below(n) == 0; }

private:
    std::uint64_t state_;
};

std::string digits(Random& random, unsigned most)
{
    std::string text;
    for (unsigned count = random.below(most + 1); count > 0; --count)
        text += static_cast<char>('0' + random.below(10));
    return text;
}

// A number as an exporter types it, in the separator's notation.
std::string typedNumber(Random& random, char separator)
{
    std::string text = digits(random, 6);
    if (random.oneIn(2))
        text += separator + digits(random, 9);
    return text.empty() ? "0" : text;
}

// Texts at the edges: exponents, signs, blanks, the other separator, letters,
// ranges beyond a double, zero.
std::string edgeText(Random& random, char separator)
{
    static const char* const kPieces[] = {"1e400", "1E300", "1e-10", "1E-400", "5E4999", "-100", "0", "-0",
                                          " 7 ", "+3", "-2", "1E", "E5", "abc", "1,5", "1.5", "%s", "\t1",
                                          "9999999999999999999999", "1000", "\xE5\x85\xA8"};
    std::string text = kPieces[random.below(sizeof kPieces / sizeof *kPieces)];
    if (random.oneIn(3))
        text = typedNumber(random, separator) + (random.oneIn(2) ? "e" : "E") + (random.oneIn(2) ? "-" : "")
               + digits(random, 3);
    return text;
}

std::string entryText(Random& random, char separator)
{
    const unsigned pick = random.below(100);
    if (pick < 2)
        return "";
    if (pick < 12)
        return edgeText(random, separator);
    return typedNumber(random, separator);
}

calc::EntrySet entrySet(Random& random, char separator)
{
    calc::EntrySet entries;
    for (std::string& text : entries.texts)
        text = entryText(random, separator);
    // Now and then the entries that make each price fail.
    switch (random.below(20)) {
    case 0: // division by zero, or 0/0 with A and G zero
        entries[calc::Letter::D] = "0";
        if (random.oneIn(2))
            entries[calc::Letter::A] = entries[calc::Letter::G] = "0";
        break;
    case 1: // 1 + C' = 0
        entries[calc::Letter::C] = "-100";
        break;
    case 2: // CFI: 1 - (1 + K') J' = 0, after FOB and CFR
        entries[calc::Letter::K] = "0";
        entries[calc::Letter::J] = "1000";
        break;
    case 3: // prices beyond a double
        entries[calc::Letter::A] = "1e300";
        entries[calc::Letter::H] = "1e-10";
        break;
    default:
        break;
    }
    return entries;
}

void writeJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || argv[3][0] == '\0' || argv[3][1] != '\0') {
        std::fprintf(stderr, "usage: %s COUNT SEED SEPARATOR\n", argv[0]);
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    const char separator = argv[3][0];
    Random random(std::strtoull(argv[2], nullptr, 10));
    RecordingShell shell;
    shell.settings.decimalSeparator = separator;
    // The page's file name, through the title rule.
    shell.title = form::ApplicationTitleFromPath("pricecalc.html");
    form::TForm1Handlers handlers(shell);
    std::string line;
    for (long row = 0; row < count; ++row) {
        const calc::EntrySet entries = entrySet(random, separator);
        line = "{\"fields\":{";
        for (const auto& [letter, field] : form::kLetterFields) {
            shell.text(field) = entries[letter];
            if (line.back() != '{')
                line += ',';
            writeJsonString(line, std::string(form::FieldName(field)));
            line += ':';
            writeJsonString(line, entries[letter]);
        }
        shell.calls.clear();
        shell.messages.clear();
        handlers.Button17Click();
        line += "},\"calls\":[";
        for (const std::string& call : shell.calls) {
            if (line.back() != '[')
                line += ',';
            writeJsonString(line, call);
        }
        line += "],\"messages\":[";
        for (const form::MessageRequest& message : shell.messages) {
            if (line.back() != '[')
                line += ',';
            line += message.kind == form::MessageKind::Error ? "{\"kind\":\"error\"" : "{\"kind\":\"information\"";
            line += ",\"caption\":";
            writeJsonString(line, message.caption);
            line += ",\"text\":";
            writeJsonString(line, message.text);
            line += ",\"button\":";
            writeJsonString(line, message.button);
            line += '}';
        }
        line += "]}\n";
        std::fputs(line.c_str(), stdout);
    }
    return 0;
}
