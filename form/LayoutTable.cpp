/*
 * Parses the name = value tables kept beside the layouts and checks their values, throwing
 * calc::Exception with the table name, the reason and the offending row for any fault.
 */
#include "LayoutTable.h"

#include "Exception.h"

#include <algorithm>

namespace form {

namespace {

std::string_view trimmed(std::string_view text)
{
    // Carriage returns count as blanks, so CRLF files parse like LF ones; an all-blank line trims
    // to empty.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

[[noreturn]] void refuse(std::string_view tableName, std::string_view why, std::string_view row)
{
    throw calc::Exception(std::string(tableName) + ": " + std::string(why) + ": " + std::string(row));
}

} // namespace

LayoutTable ParseLayoutTable(std::string_view text, std::string_view tableName)
{
    LayoutTable rows;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Without a further newline the last line takes the rest, leaving text empty and ending
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        // Split at the first '=', so a value may itself contain '='.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || trimmed(line.substr(0, equals)).empty())
            refuse(tableName, "not a row", line);
        std::string name(trimmed(line.substr(0, equals)));
        // Names are compared after trimming and case-sensitively: "a" and " a" clash, "A" does
        // not.
        if (std::any_of(rows.begin(), rows.end(), [&name](const auto& row) { return row.first == name; }))
            refuse(tableName, "given twice", name);
        rows.emplace_back(std::move(name), std::string(trimmed(line.substr(equals + 1))));
    }
    return rows;
}

void RequireValues(const LayoutTable& table, std::string_view tableName, const std::vector<std::string_view>& allowed)
{
    // A value must equal an allowed one exactly, case included.
    for (const auto& [name, value] : table)
        if (std::find(allowed.begin(), allowed.end(), value) == allowed.end())
            refuse(tableName, "unknown value", name + " = " + value);
}

} // namespace form
