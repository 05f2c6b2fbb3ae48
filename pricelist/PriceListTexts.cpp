/*
 * Builds the price list's user-facing Chinese texts by joining numbers and caller-given strings
 * into fixed UTF-8 phrases. Each function stands alone, keeps no state and returns a fresh string.
 * Fixed is the one shared helper; it rounds the doubles shown in the progress and summary lines.
 */
#include "PriceListTexts.h"

#include "EntryColumns.h"

#include <cstdio>

namespace pricelist::texts {

namespace {

// The precision comes before the value in %.*f, so `places` sets the rounding: Fixed(3.14159, 2)
// gives "3.14", and places 0 gives a whole number, as the progress percentage needs.
std::string Fixed(double value, int places)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    return text;
}

} // namespace

std::string CellTooLong(std::uint32_t limit)
{
    return "单元格超过 " + std::to_string(limit) + " 个字符";
}

std::string TooManyRows(std::uint32_t limit) { return "行数超过 " + std::to_string(limit); }

std::string TooManyColumns(std::uint32_t limit) { return "列数超过 " + std::to_string(limit); }

// Each part is appended only when it is non-zero, so a refusal without a place is just
// "file：reason". ColumnName is given a 0-based index, hence column - 1. Row 17, column 4 gives "，第
// 17 行，第 4 列（D17）" after the file name.
std::string PlacedMessage(std::string_view file, std::uint32_t row, std::uint32_t column, std::string_view reason)
{
    std::string text(file);
    if (row != 0)
        text += "，第 " + std::to_string(row) + " 行";
    if (column != 0)
        text += "，第 " + std::to_string(column) + " 列";
    // The cell reference needs both parts, so a row alone or a column alone gets no reference.
    if (row != 0 && column != 0)
        text += "（" + ColumnName(column - 1) + std::to_string(row) + "）";
    text += "：";
    text += reason;
    return text;
}

std::string EntryWithoutSource(std::string_view caption, char letter)
{
    return "“" + std::string(caption) + "”：表中没有这一列，也没有给出统一的值（--set " + letter + "=…）";
}

std::string EntryInTwoColumns(std::string_view caption, std::string_view first, std::string_view second)
{
    return "“" + std::string(caption) + "”：表中有两列（" + std::string(first) + " 列和 " + std::string(second)
           + " 列）";
}

std::string EntryInColumnAndValue(std::string_view caption, std::string_view column, char letter)
{
    return "“" + std::string(caption) + "”：表中已有这一列（" + std::string(column)
           + " 列），又给出了统一的值（--set " + letter + "=…）";
}

// std::string(1, letter) turns the char into a string first, since adding a char to a bare literal
// would move the pointer instead of appending.
std::string BadValue(char letter, std::string_view message)
{
    return "--set " + std::string(1, letter) + "：" + std::string(message);
}

// The percent is rounded to a whole number through Fixed, while the cast cuts the rate down
// instead of rounding it: 1234.9 rows per second shows as 1234.
std::string ProgressLine(std::uint64_t rows, double percent, double rowsPerSecond)
{
    return "已读取 " + std::to_string(rows) + " 行（" + Fixed(percent, 0) + "%），每秒 "
           + std::to_string(static_cast<std::uint64_t>(rowsPerSecond)) + " 行";
}

std::string SummaryLine(std::uint64_t read, std::uint64_t priced, std::uint64_t failed, double seconds)
{
    return "读取 " + std::to_string(read) + " 行，计算成功 " + std::to_string(priced) + " 行，失败 "
           + std::to_string(failed) + " 行，用时 " + Fixed(seconds, 2) + " 秒";
}

std::string FailureLine(std::uint64_t count, std::string_view message)
{
    return "  " + std::to_string(count) + " 行：" + std::string(message);
}

// The adjacent literals join into one at compile time, so the program name is inserted only twice:
// in the usage line and in the example at the end.
std::string HelpText(std::string_view program)
{
    const std::string name(program);
    return "用法：" + name + " [选项] INPUT -o OUTPUT\n"
           "\n"
           "用计算器窗口的算法为价格表的每一行计算 FOB、CFR 和 CFI 价格。输入和输出的\n"
           "格式由扩展名决定（.csv 或 .xlsx）。输出含输入的全部行和列，原样不变，其后\n"
           "加上“FOB价格”“CFR价格”“CFI价格”和“说明”四列；计算失败的行在“说明”\n"
           "列中写明原因和出错的单元格。\n"
           "\n"
           "第一个非空行是标题行。标题为某项的名称（如“含税单价(A)”或“含税单价”）\n"
           "或其字母（如“A”）的列就是这一项。\n"
           "\n"
           "选项：\n"
           "  -o OUTPUT                 输出文件\n"
           "  --set X=TEXT              表中没有的项 X（A 到 L）对每一行使用的值，可重复，\n"
           "                            如 --set H=8.27 --set I=300；B、C、K 都没有时使用\n"
           "                            计算器窗口的预设值\n"
           "  --sheet NAME              读取名为 NAME 的工作表（.xlsx，默认为第一个）\n"
           "  --encoding utf-8|gb18030  CSV 的编码，读和写都用它（默认：读时自动识别，\n"
           "                            写时为带 BOM 的 UTF-8）\n"
           "  --delimiter C             CSV 的分隔符（默认为逗号，tab 为制表符）\n"
           "  --decimal-separator C     小数点（默认为系统区域设置中的小数点）\n"
           "  --help                    显示本帮助\n"
           "  --version                 显示版本\n"
           "\n"
           "退出码：0 每一行都已计算；1 已写出输出，但有的行计算失败；2 没有写出任何文件。\n"
           "\n"
           "例：" + name + " 报价.csv --set H=8.27 --set I=300 -o 报价-结果.csv\n";
}

std::string VersionText(std::string_view program, std::string_view version)
{
    return std::string(program) + " " + std::string(version) + "\n";
}

std::string UnknownOption(std::string_view option) { return "未知选项：" + std::string(option); }

std::string OptionNeedsValue(std::string_view option) { return std::string(option) + " 后面缺少值"; }

std::string SetTwice(char letter) { return "--set 为 " + std::string(1, letter) + " 给出了两次值"; }

} // namespace pricelist::texts
