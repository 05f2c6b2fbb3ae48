#pragma once
// The price list's own texts, in UTF-8: the command line and the web view
// show the same ones.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pricelist::texts {

inline constexpr std::array<std::string_view, 4> kAddedColumnTitles = {"FOB价格", "CFR价格", "CFI价格", "说明"};

// Refusals of an input or output; SheetError puts the place in front.
inline constexpr std::string_view kCannotOpen = "无法打开文件";
inline constexpr std::string_view kCannotRead = "无法读取文件";
inline constexpr std::string_view kCannotCreate = "无法创建输出文件";
inline constexpr std::string_view kCannotWrite = "无法写入输出文件（磁盘已满？）";
inline constexpr std::string_view kCannotReplace = "无法以输出文件名保存";
inline constexpr std::string_view kUnknownFormat = "不支持的文件类型：只支持 .csv 和 .xlsx";
inline constexpr std::string_view kFormatNotBuilt = "此版本不能读写这种文件类型";
inline constexpr std::string_view kSheetOnlyForXlsx = "--sheet 只适用于 .xlsx 文件";
inline constexpr std::string_view kEmptySheet = "表中没有任何内容，找不到标题行";
inline constexpr std::string_view kInvalidUtf8 = "文本不是有效的 UTF-8 编码";
inline constexpr std::string_view kInvalidGb18030 = "文本不是有效的 GB18030 编码";
inline constexpr std::string_view kUnclosedQuote = "引号没有闭合";
inline constexpr std::string_view kNotInGb18030 = "单元格中有 GB18030 无法表示的字符";
inline constexpr std::string_view kTextAfterQuote = "右引号后应是分隔符或换行";
std::string CellTooLong(std::uint32_t limit);
std::string TooManyRows(std::uint32_t limit);
std::string TooManyColumns(std::uint32_t limit);

// "input.csv，第 17 行，第 4 列：…"; the row and the column only where they
// are known (not 0).
std::string PlacedMessage(std::string_view file, std::uint32_t row, std::uint32_t column, std::string_view reason);

// The mapping of entries to columns, `caption` as the window shows it.
std::string EntryWithoutSource(std::string_view caption, char letter);
std::string EntryInTwoColumns(std::string_view caption, std::string_view first, std::string_view second);
std::string EntryInColumnAndValue(std::string_view caption, std::string_view column, char letter);

// A shipment-wide value that no row could be priced with.
std::string BadValue(char letter, std::string_view message);

// Progress and summary.
std::string ProgressLine(std::uint64_t rows, double percent, double rowsPerSecond);
std::string SummaryLine(std::uint64_t read, std::uint64_t priced, std::uint64_t failed, double seconds);
std::string FailureLine(std::uint64_t count, std::string_view message);
inline constexpr std::string_view kCancelled = "已取消，没有写出任何文件。";
inline constexpr std::string_view kNothingWritten = "没有写出任何文件。";

// The command line.
std::string HelpText(std::string_view program);
std::string VersionText(std::string_view program, std::string_view version);
std::string UnknownOption(std::string_view option);
std::string OptionNeedsValue(std::string_view option);
inline constexpr std::string_view kNoInput = "缺少输入文件";
inline constexpr std::string_view kNoOutput = "缺少输出文件（-o OUTPUT）";
inline constexpr std::string_view kTwoInputs = "只能给出一个输入文件";
inline constexpr std::string_view kBadSet = "--set 的格式应为 X=TEXT，X 为 A 到 L 中的一个字母";
inline constexpr std::string_view kEmptySet = "--set 给出的值不能为空";
std::string SetTwice(char letter);
inline constexpr std::string_view kBadEncoding = "--encoding 只能是 utf-8 或 gb18030";
inline constexpr std::string_view kBadDelimiter = "--delimiter 应为一个字符（不能是引号或换行），或 tab";
inline constexpr std::string_view kBadDecimalSeparator = "--decimal-separator 应为一个字符";
inline constexpr std::string_view kSameFile = "输出文件不能是输入文件";
inline constexpr std::string_view kTryHelp = "用 --help 查看用法。";

} // namespace pricelist::texts
