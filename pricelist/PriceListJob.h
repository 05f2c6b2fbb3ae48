#pragma once
// A whole price list: the reader's rows priced in batches on every core and
// handed to the writer in their order, with a summary. Memory stays the same
// for a million rows as for ten.
#include "ByteStreams.h"
#include "EntryColumns.h"
#include "NumberFormatSettings.h"
#include "Sheet.h"
#include "SheetFormats.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pricelist {

struct JobOptions {
    std::string inputName;               // names the input in refusals
    EntryValues values;                  // shipment-wide texts
    calc::NumberFormatSettings settings; // what the edition hands over
    SheetReadOptions read;
    SheetWriteOptions write;
    unsigned threads = 0;                // 0: one for each core; always 1 without thread support
};

struct JobProgress {
    std::uint64_t rowsRead = 0;
    double fraction = 0; // of the input read
    double seconds = 0;
};

struct JobHooks {
    // Called on the calling thread between batches.
    std::function<void(const JobProgress&)> progress;
    // Checked between batches; when set the job throws JobCancelled.
    const std::atomic<bool>* cancel = nullptr;
};

struct JobSummary {
    std::uint64_t rowsRead = 0; // below the header, empty rows left out
    std::uint64_t priced = 0;
    std::uint64_t failed = 0;
    // Failed rows by message (without their cell references), most first.
    std::vector<std::pair<std::string, std::uint64_t>> failures;
    double seconds = 0;
};

class JobCancelled : public std::exception {
public:
    const char* what() const noexcept override;
};

// Throws SheetError, EntryColumnsError (before any row is written) and
// JobCancelled. The writer is finished only when every row is written.
JobSummary PriceSheet(SheetReader& reader, SheetWriter& writer, const JobOptions& options,
                      const JobHooks& hooks = {});

// Formats by the extensions. The output takes its name only when complete;
// on any exception it does not exist and an earlier file of its name is
// untouched.
JobSummary PriceFile(const std::string& inputPath, const std::string& outputPath, const JobOptions& options,
                     const JobHooks& hooks = {});

// The header of a sheet (its first non-empty row), for a view to show the
// columns it recognised before the job runs. `inputName` chooses the format.
SheetRow ReadSheetHeader(std::string_view input, const std::string& inputName, const SheetReadOptions& options);

// For the web worker: the input's bytes in, the output's bytes appended to
// `output`, in `outputFormat`. `inputName` chooses the input's format and
// names it in refusals.
JobSummary PriceBytes(std::string_view input, const std::string& inputName, SheetFormat outputFormat,
                      ByteSink& output, const JobOptions& options, const JobHooks& hooks = {});

} // namespace pricelist
