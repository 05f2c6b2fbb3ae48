/*
 * The XLSX tests share these helpers. Fixture joins a name to the build-defined XLSX_FIXTURES
 * folder, and ReadBytes loads it. ReadAll drives an XlsxReader over the bytes in memory until next
 * returns false, turning a SheetError into a ReadResult with its text, row and column.
 * ReadWithOpenpyxl runs the XLSX_READ_BACK script under XLSX_PYTHON and parses the script's
 * tab-separated lines into cells keyed by reference.
 */
#pragma once
// The files the XLSX tests share: fixtures written by Python's spreadsheet
// writers when the tests start, and openpyxl reading a workbook back.
#include "ByteStreams.h"
#include "XlsxReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace xlsxtest {

inline std::string Fixture(const std::string& name)
{
    return std::string(XLSX_FIXTURES) + "/" + name;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A missing file marks the test failed but still returns whatever was read, usually nothing,
    // so callers go on.
    EXPECT_TRUE(file) << path;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every row the reader hands over, or the refusal's text.
struct ReadResult {
    std::vector<pricelist::SheetRow> rows;
    std::string error;
    // These are zero when the refusal names no row or column, and also when nothing was refused.
    std::uint32_t errorRow = 0;
    std::uint32_t errorColumn = 0;
};

inline ReadResult ReadAll(const std::string& bytes, const std::string& name, pricelist::XlsxReadOptions options = {})
{
    ReadResult result;
    pricelist::MemorySource source(bytes);
    try {
        pricelist::XlsxReader reader(source, name, options);
        pricelist::SheetRow row;
        while (reader.next(row))
            result.rows.push_back(row);
    } catch (const pricelist::SheetError& error) {
        // Rows read before the error are dropped, so callers see either every row or none.
        result.rows.clear();
        result.error = error.what();
        result.errorRow = error.row();
        result.errorColumn = error.column();
    }
    return result;
}

inline ReadResult ReadFixture(const std::string& name, const pricelist::XlsxReadOptions& options = {})
{
    return ReadAll(ReadBytes(Fixture(name)), name, options);
}

// A cell as openpyxl reads it.
struct OpenpyxlCell {
    std::string type; // n, s, b, f
    std::string value; // Python's repr
    std::string numberFormat;
};

// By reference ("A1").
inline std::map<std::string, OpenpyxlCell> ReadWithOpenpyxl(const std::string& path)
{
    // Both paths are wrapped in single quotes for the shell, so a path holding a quote would break
    // the command.
    const std::string command = std::string(XLSX_PYTHON) + " '" + XLSX_READ_BACK + "' '" + path + "'";
    std::map<std::string, OpenpyxlCell> cells;
    std::FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (!pipe)
        return cells;
    std::string output;
    std::array<char, 65536> buffer;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), got);
    // A nonzero status from pclose means the script or its interpreter failed.
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        // The getline loop drops a trailing empty field, so a line ending in a tab after the type
        // and value gives three fields. Adding an empty fourth restores the missing number format.
        if (fields.size() == 3)
            fields.emplace_back();
        EXPECT_EQ(fields.size(), 4u) << line;
        if (fields.size() == 4)
            cells[fields[0]] = {fields[1], fields[2], fields[3]};
    }
    return cells;
}

} // namespace xlsxtest
