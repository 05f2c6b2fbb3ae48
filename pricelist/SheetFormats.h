#pragma once
// The formats a price list is read and written in, chosen by the file's
// extension. Each format is a row of the table in SheetFormats.cpp.
#include "ByteStreams.h"
#include "CsvReader.h"
#include "CsvWriter.h"
#include "NumberFormatSettings.h"
#include "Sheet.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pricelist {

enum class SheetFormat { Csv, Xlsx };

struct SheetReadOptions {
    std::string sheetName;               // XLSX: empty for the first worksheet
    CsvReadOptions csv;
    calc::NumberFormatSettings settings; // XLSX: the separator that number cells are written with
};

struct SheetWriteOptions {
    CsvWriteOptions csv;
};

// By the extension, in any case: ".csv", ".xlsx"; none for another.
std::optional<SheetFormat> SheetFormatOfPath(std::string_view path);
std::string_view SheetFormatExtension(SheetFormat format);

// Throw SheetError naming `fileName` when the format cannot be read or
// written in this build, or the options do not apply to it.
std::unique_ptr<SheetReader> OpenSheetReader(SheetFormat format, ByteSource& source, const std::string& fileName,
                                             const SheetReadOptions& options);
std::unique_ptr<SheetWriter> OpenSheetWriter(SheetFormat format, ByteSink& sink, const std::string& fileName,
                                             const SheetWriteOptions& options);

} // namespace pricelist
