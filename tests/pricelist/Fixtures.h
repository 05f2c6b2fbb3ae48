#pragma once
// The files the test command makes before these tests run, and small helpers
// for reading a sheet back.
#include "ByteStreams.h"
#include "CsvReader.h"
#include "Sheet.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fixtures {

inline std::string Folder()
{
    const char* folder = std::getenv("PRICELIST_FIXTURES");
    return folder != nullptr ? folder : "pricelist-fixtures";
}

// The layer names files in UTF-8 on every platform; a narrow path would be
// taken in the ANSI code page on Windows.
inline std::filesystem::path Utf8Path(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Name(const std::filesystem::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(Utf8Path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct ReadRow {
    std::uint32_t number;
    std::vector<std::string> cells;
    bool operator==(const ReadRow&) const = default;
};

// Every row a reader hands over, the cells' entry texts only.
inline std::vector<ReadRow> ReadAll(pricelist::SheetReader& reader)
{
    std::vector<ReadRow> rows;
    pricelist::SheetRow row;
    while (reader.next(row)) {
        ReadRow read{row.number, {}};
        for (const pricelist::SheetCell& cell : row.cells)
            read.cells.push_back(cell.entryText);
        rows.push_back(read);
    }
    return rows;
}

inline std::vector<ReadRow> ReadCsv(std::string_view bytes, pricelist::CsvReadOptions options = {})
{
    pricelist::MemorySource source(bytes);
    pricelist::CsvReader reader(source, "test.csv", options);
    return ReadAll(reader);
}

} // namespace fixtures
