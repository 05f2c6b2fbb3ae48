// pricecalc-sheet's options, read into a price-list job.
#include "CommandLine.h"

#include "PriceListTexts.h"

#include <string_view>

namespace texts = pricelist::texts;

namespace {

// Only action and error are set; the caller reads nothing else from a refusal.
SheetCommand Refuse(std::string error)
{
    SheetCommand command;
    command.action = SheetCommand::Refused;
    command.error = std::move(error);
    return command;
}

// One ASCII character, or "tab" for a tab.
bool OneCharacter(std::string_view text, char& c)
{
    // Also takes the two typed characters backslash and t.
    if (text == "tab" || text == "\\t") {
        c = '\t';
        return true;
    }
    // A lone byte of 0x80 or above would be part of a multi-byte UTF-8 character, not an ASCII
    // one.
    if (text.size() != 1 || static_cast<unsigned char>(text[0]) >= 0x80)
        return false;
    c = text[0];
    return true;
}

} // namespace

SheetCommand ParseSheetCommand(const std::vector<std::string>& arguments)
{
    SheetCommand command;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Operands are anything after "--", an empty argument, a lone "-" or text without a
        // leading dash. A second operand is refused, so in `a.csv -- -b.csv` the name "-b.csv" is
        // taken as an input and refused.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (!command.input.empty())
                return Refuse(std::string(texts::kTwoInputs));
            command.input = argument;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns at once, so `--help --bogus` shows help but `--bogus --help` is refused.
        if (argument == "--help") {
            command.action = SheetCommand::Help;
            return command;
        }
        if (argument == "--version") {
            command.action = SheetCommand::Version;
            return command;
        }

        std::string name = argument;
        std::string value;
        bool hasValue = false;
        // The split is made only for long options and at the first '='. For example, "--set=A=5"
        // gives the name "--set" and the value "A=5", while "-o=x" stays whole and is refused as
        // unknown.
        if (const std::size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            hasValue = true;
        }
        static constexpr std::string_view kWithValue[] = {"-o", "--set", "--sheet", "--encoding",
                                                          "--delimiter", "--decimal-separator"};
        bool known = false;
        for (std::string_view option : kWithValue)
            known = known || name == option;
        if (!known)
            return Refuse(texts::UnknownOption(argument));
        if (!hasValue) {
            // The next argument is the value even if it starts with a dash, so `-o -x` writes to
            // "-x"; the ++i skips it.
            if (i + 1 == arguments.size())
                return Refuse(texts::OptionNeedsValue(name));
            value = arguments[++i];
        }

        // A repeated -o, --sheet, --encoding or separator keeps the last value; only --set refuses
        // a repeat.
        if (name == "-o") {
            command.output = value;
        } else if (name == "--set") {
            const std::size_t equals = value.find('=');
            // The value must be one character and then '='. "A=5" puts "5" in A's slot, and with
            // no '=' at all there is no letter.
            const auto letter = equals == 1 ? pricelist::LetterFromChar(value[0]) : std::nullopt;
            if (!letter)
                return Refuse(std::string(texts::kBadSet));
            // "A=" has size 2, so the text after '=' is empty.
            if (value.size() == 2)
                return Refuse(std::string(texts::kEmptySet));
            auto& slot = command.options.values[static_cast<std::size_t>(*letter)];
            if (slot)
                return Refuse(texts::SetTwice(value[0]));
            slot = value.substr(2);
        } else if (name == "--sheet") {
            command.options.read.sheetName = value;
        } else if (name == "--encoding") {
            const auto encoding = pricelist::TextEncodingNamed(value);
            if (!encoding)
                return Refuse(std::string(texts::kBadEncoding));
            command.options.read.csv.encoding = *encoding;
            command.options.write.csv.encoding = *encoding;
        } else if (name == "--delimiter") {
            char c;
            // A quote or a line break would clash with CSV quoting and row ends.
            if (!OneCharacter(value, c) || c == '"' || c == '\r' || c == '\n')
                return Refuse(std::string(texts::kBadDelimiter));
            command.options.read.csv.delimiter = c;
            command.options.write.csv.delimiter = c;
        } else if (name == "--decimal-separator") {
            char c;
            if (!OneCharacter(value, c))
                return Refuse(std::string(texts::kBadDecimalSeparator));
            command.options.settings.decimalSeparator = c;
            command.decimalSeparatorGiven = true;
        }
    }
    // Checked after the loop, so options may come before or after the input.
    if (command.input.empty())
        return Refuse(std::string(texts::kNoInput));
    if (command.output.empty())
        return Refuse(std::string(texts::kNoOutput));
    return command;
}
