#pragma once
// The tables beside the layouts: one "name = value" row a line, with blank
// lines and lines starting with '#' left out. Every shell reads them alike.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace form {

using LayoutTable = std::vector<std::pair<std::string, std::string>>;

// Rows in file order, names and values without their surrounding blanks. A
// row without '=' or with an empty name, or a name given twice, stops the
// program: the table is part of the build and a fault in it is the
// builder's, not the user's.
LayoutTable ParseLayoutTable(std::string_view text, std::string_view tableName);

// The values a table allows for its rows: any other is refused the same way.
void RequireValues(const LayoutTable& table, std::string_view tableName,
                   const std::vector<std::string_view>& allowed);

} // namespace form
