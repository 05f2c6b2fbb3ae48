/*
 * Keeps the fixed refusal texts as string_view constants and builds the ones that carry a value by
 * joining pieces with two helpers: one puts text in curly quotes, the other writes an unsigned
 * number in decimal. The texts are grouped by where the refusal arises: the zip container, a
 * part's XML, the workbook's sheet list, rows and cells, and writing. Some callers put a part name
 * in front, as the shared-strings reader does before SharedStringsTooLarge. Nothing here checks or
 * formats the file, row or column itself.
 */
#pragma once
// The XLSX reader's and writer's refusals, in the price list's language.
// Each is a reason; SheetError puts the file, row and column in front.
#include <cstdint>
#include <string>
#include <string_view>

namespace pricelist::xlsxtexts {

// Wraps the text in curly quotation marks as it stands, with no escaping, so a name that already
// holds such marks is shown unchanged.
inline std::string Quoted(std::string_view text) { return "“" + std::string(text) + "”"; }
// Plain decimal digits from std::to_string with no grouping, so 1048576 prints as "1048576".
inline std::string Number(std::uint64_t value) { return std::to_string(value); }

// The zip container; a part's name stands in front of those about a part.
inline constexpr std::string_view kNoZipDirectory = "不是 XLSX 工作簿：找不到可读的 zip 目录（文件可能不完整）";
// These part-level constants name no part; the caller supplies it in front.
inline constexpr std::string_view kNoSuchPart = "工作簿缺少这一部分";
inline constexpr std::string_view kEncrypted = "这一部分已加密";
inline constexpr std::string_view kUnsupportedMethod = "这一部分的压缩方法不受支持";
inline constexpr std::string_view kEndsEarly = "压缩数据提前结束（文件可能不完整）";
inline constexpr std::string_view kUnreadable = "文件无法读取";
inline constexpr std::string_view kZipDamaged = "zip 数据已损坏";
inline constexpr std::string_view kZipDamagedOrUnsupported = "zip 数据已损坏或使用了不支持的方法";
inline constexpr std::string_view kCrcMismatch = "zip 数据已损坏（CRC 校验不符）";
inline constexpr std::string_view kCompressedDamaged = "压缩数据已损坏";
inline constexpr std::string_view kOutOfMemoryInflating = "解压时内存不足";
// The byte limit is passed in, so the text always states the limit the caller actually enforced.
inline std::string PartTooLarge(std::uint64_t bytes) { return "这一部分解压后超过 " + Number(bytes) + " 字节"; }
inline std::string PartInflatesTooMuch(std::uint64_t ratio)
{
    // The ratio is printed as a whole number of times the compressed size.
    return "这一部分解压后超过压缩大小的 " + Number(ratio) + " 倍（可能是 zip 炸弹）";
}

// The XML of a part.
inline constexpr std::string_view kDoctype = "XML 含有文档类型声明（DTD），工作簿从不需要它";
inline constexpr std::string_view kEntity = "XML 声明了实体，工作簿从不需要它";
inline std::string TooDeep(unsigned depth) { return "XML 元素嵌套超过 " + Number(depth) + " 层"; }
// Line and column are printed exactly as the caller gives them, and the parser's own reason is
// appended verbatim after the position.
inline std::string MalformedXml(std::uint64_t line, std::uint64_t column, std::string_view reason)
{
    return "XML 格式错误（第 " + Number(line) + " 行第 " + Number(column) + " 列）：" + std::string(reason);
}

// The workbook and its sheets.
inline std::string NoWorkbookPart(std::string_view part) { return "不是 XLSX 工作簿：缺少 " + std::string(part); }
inline constexpr std::string_view kNoWorksheet = "工作簿中没有工作表";
// `names` arrives already joined; FindWorkbookParts builds it with kSheetNameSeparator between the
// workbook's sheet names.
inline std::string NoSheetNamed(std::string_view name, std::string_view names)
{
    return "工作簿中没有名为" + Quoted(name) + "的工作表（现有：" + std::string(names) + "）";
}
inline constexpr std::string_view kSheetNameSeparator = "、";
inline std::string SheetWithoutPart(std::string_view name) { return "工作表" + Quoted(name) + "在工作簿中没有内容"; }
inline std::string NotAWorksheet(std::string_view name) { return Quoted(name) + "不是工作表（可能是图表）"; }
inline std::string SharedStringsTooLarge(std::uint64_t bytes) { return "共享字符串超过 " + Number(bytes) + " 字节"; }

// Rows and cells.
inline std::string CellTooLong(std::uint64_t characters) { return "单元格超过 " + Number(characters) + " 个字符"; }
inline std::string NotARowNumber(std::string_view text) { return "行号" + Quoted(text) + "不是数字"; }
// The row comes in as text, so a row attribute can be quoted exactly as it was written even when
// it is too large to hold as a number.
inline std::string RowBeyondLast(std::string_view row, std::uint32_t last)
{
    return "第 " + std::string(row) + " 行超出工作表的最后一行 " + Number(last);
}
inline std::string RowAfterRow(std::uint32_t row, std::uint32_t previous)
{
    return "第 " + Number(row) + " 行出现在第 " + Number(previous) + " 行之后";
}
inline std::string TooManyRows(std::uint32_t last) { return "行数超过工作表的上限 " + Number(last); }
// The column bound is written into the text as XFD, so it does not follow any other column limit.
inline std::string CellBeyondLastColumn(std::string_view reference)
{
    return "单元格 " + std::string(reference) + " 超出工作表的最后一列 XFD";
}
inline constexpr std::string_view kTooManyColumns = "一行的单元格超过工作表的列数（最多到 XFD）";
// The reference is quoted as written, which keeps a malformed one visible.
inline std::string NotACellReference(std::string_view reference) { return "单元格引用" + Quoted(reference) + "无效"; }
inline std::string ReferenceNotInRow(std::string_view reference, std::uint32_t row)
{
    return "单元格引用" + Quoted(reference) + "不在第 " + Number(row) + " 行";
}
// Both cells are given as references in their written form.
inline std::string CellAfterCell(std::string_view cell, std::string_view previous)
{
    return "单元格 " + std::string(cell) + " 出现在 " + std::string(previous) + " 之后";
}
inline std::string NotAStyleNumber(std::string_view text) { return "单元格样式" + Quoted(text) + "不是数字"; }
inline std::string UnknownStyle(std::string_view text) { return "单元格样式 " + std::string(text) + " 不在工作簿的样式中"; }
inline std::string NotASharedStringNumber(std::string_view text) { return "共享字符串编号" + Quoted(text) + "不是数字"; }
inline std::string UnknownSharedString(std::string_view text)
{
    return "共享字符串 " + std::string(text) + " 不在工作簿的共享字符串中";
}
inline std::string NotABoolean(std::string_view text) { return "布尔值" + Quoted(text) + "既不是 0 也不是 1"; }
inline std::string UnknownCellType(std::string_view type) { return "单元格类型" + Quoted(type) + "不是工作表的类型"; }
// Used for a number entry that does not parse with the chosen decimal separator.
inline std::string NotANumber(std::string_view text) { return "数字" + Quoted(text) + "不是数字"; }

// Writing.
inline std::string CannotCreateBeside(std::string_view reason) { return "无法在旁边创建文件：" + std::string(reason); }
inline constexpr std::string_view kCannotCreateWorkbook = "无法创建工作簿（内存不足）";
inline std::string BadSheetName(std::string_view name) { return Quoted(name) + "不能用作工作表名"; }
inline std::string FormatOutOfMemory(std::string_view code) { return "数字格式" + Quoted(code) + "内存不足"; }
inline constexpr std::string_view kAlreadyFinished = "工作簿已经写完";
inline std::string CellNotWritten(std::string_view reason) { return "单元格无法写入：" + std::string(reason); }
inline std::string WorkbookNotWritten(std::string_view reason) { return "工作簿无法写入：" + std::string(reason); }
inline std::string WorkbookNotReadBack(std::string_view reason) { return "写好的工作簿无法读回：" + std::string(reason); }

} // namespace pricelist::xlsxtexts
