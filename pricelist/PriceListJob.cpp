/*
 * Prices one sheet into another. The header is read and mapped to entry sources, and shipment-wide
 * values are checked. Rows are then read in batches of 256 into a ring of slots. Worker threads
 * parse each batch when the reader parses apart, price it, and format it when the writer formats
 * apart, while the calling thread keeps reading. Batches are written strictly in the ring's order,
 * which is the order they were read. PriceFile, ReadSheetHeader and PriceBytes wrap PriceSheet for
 * files on disk and for bytes in memory.
 */
#include "PriceListJob.h"

#include "Exceptions.h"
#include "Files.h"
#include "NumberText.h"
#include "PriceListTexts.h"
#include "ProgramTexts.h"
#include "RowPricing.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// Emscripten builds without thread support price every batch on the calling thread.
#define PRICELIST_THREADS 0
#else
#define PRICELIST_THREADS 1
#include <thread>
#endif

namespace pricelist {

namespace {

using Clock = std::chrono::steady_clock;

// Rows per batch: enough to keep the workers' hand-overs rare, few enough
// that the batches in flight hold a few megabytes.
constexpr std::size_t kBatchRows = 256;

// A slot reuses its vectors from batch to batch; count tells how many of the kBatchRows entries
// are in use.
struct Batch {
    // With a reader that parses apart, the rows' texts and numbers, made
    // into rows on the workers; `holds` tells the rows that hold anything.
    std::vector<std::string> raws = std::vector<std::string>(kBatchRows);
    std::vector<std::uint32_t> numbers = std::vector<std::uint32_t>(kBatchRows);
    // Stays 1 for readers that do not parse apart: they skip empty rows, so each row they give
    // holds something.
    std::vector<char> holds = std::vector<char>(kBatchRows, 1);
    std::vector<SheetRow> rows = std::vector<SheetRow>(kBatchRows);
    std::vector<PricedRow> priced = std::vector<PricedRow>(kBatchRows);
    std::size_t count = 0;
    std::uint32_t previousRow = 0; // the number of the row before the batch's first
    std::string bytes;             // the rows as the writer writes them, when it formats apart
    std::exception_ptr failure;    // raised when the batch's turn to be written comes
    // inFlight runs from submit to await. done is set by whoever priced the batch, under the
    // workers' mutex when threaded.
    bool inFlight = false;
    bool done = false;
};

struct Pricing {
    const EntrySources& sources;
    const calc::NumberFormatSettings& settings;
    std::size_t width; // the header's cells; shorter rows are filled up to it
    const SheetWriter& writer;
    const SheetReader& reader;

    // Runs on a worker, or on the caller without threads. It writes only to its own batch and
    // reads the shared sources, settings, reader and writer through const references. Any
    // exception is stored in the batch instead of leaving the thread.
    void operator()(Batch& batch) const
    {
        try {
            if (reader.parsesApart())
                for (std::size_t i = 0; i < batch.count; ++i)
                    batch.holds[i] = reader.parseRaw(batch.raws[i], batch.numbers[i], batch.rows[i]);
            for (std::size_t i = 0; i < batch.count; ++i) {
                if (!batch.holds[i])
                    continue;
                SheetRow& row = batch.rows[i];
                // Short rows get empty cells up to the header's width, so every mapped column
                // index, taken from the header, exists in the row.
                if (row.cells.size() < width)
                    row.cells.resize(width);
                PriceRow(row, sources, settings, batch.priced[i]);
            }
            if (writer.formatsApart()) {
                // Rows parsed apart come every one, empty ones too, which
                // are written back as they were; other readers skip empty
                // rows, and the writer fills the gaps.
                static const std::vector<SheetCell> kNothingAdded;
                batch.bytes.clear();
                std::uint32_t previous = batch.previousRow;
                for (std::size_t i = 0; i < batch.count; ++i) {
                    const SheetRow& row = batch.rows[i];
                    if (reader.parsesApart())
                        writer.format(row.number - 1, row, batch.holds[i] ? batch.priced[i].added : kNothingAdded,
                                      batch.bytes);
                    else
                        writer.format(previous, row, batch.priced[i].added, batch.bytes);
                    previous = row.number;
                }
            }
        } catch (...) {
            batch.failure = std::current_exception();
        }
    }
};

// Workers that price the batches handed to them, in any order; the caller
// writes them in theirs.
class Workers {
public:
    // With a count of 0 no thread starts, and submit prices each batch on the caller.
    Workers(unsigned count, const Pricing& pricing) : pricing_(pricing)
    {
#if PRICELIST_THREADS
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] { run(); });
#else
        (void)count;
#endif
    }

    ~Workers()
    {
        {
            // stop_ is set under the mutex, so no worker can miss it between testing its predicate
            // and waiting.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        // A worker finishes the batch in hand before it sees stop_. Batches still queued stay
        // unpriced, as happens when an exception ends the job early.
        ready_.notify_all();
#if PRICELIST_THREADS
        for (std::thread& thread : threads_)
            thread.join();
#endif
    }

    bool threaded() const { return !threads_.empty(); }

    void submit(Batch& batch)
    {
        batch.inFlight = true;
        batch.done = false;
        // Without threads the batch is priced at once, so the later await returns immediately.
        if (!threaded()) {
            pricing_(batch);
            batch.done = true;
            return;
        }
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(&batch);
        }
        ready_.notify_one();
    }

    void await(Batch& batch)
    {
        std::unique_lock lock(mutex_);
        // The caller waits for one particular batch, while any worker may finish another; hence
        // notify_all and a per-batch predicate.
        done_.wait(lock, [&] { return batch.done; });
        batch.inFlight = false;
        if (batch.failure)
            std::rethrow_exception(std::exchange(batch.failure, nullptr));
    }

private:
    void run()
    {
        for (;;) {
            Batch* batch;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_)
                    return;
                batch = queue_.front();
                queue_.pop_front();
            }
            // Pricing runs outside the lock, so workers price their batches in parallel.
            pricing_(*batch); // keeps its failure in the batch
            {
                std::lock_guard lock(mutex_);
                // done is set under the mutex, so the caller's wait cannot miss it.
                batch->done = true;
            }
            done_.notify_all();
        }
    }

    const Pricing& pricing_;
    std::mutex mutex_;
    std::condition_variable ready_, done_;
    std::deque<Batch*> queue_;
    bool stop_ = false;
#if PRICELIST_THREADS
    std::vector<std::thread> threads_;
#else
    // Without threads the vector stays empty, so threaded() is false.
    std::vector<int> threads_;
#endif
};

unsigned ThreadCount(unsigned asked)
{
#if PRICELIST_THREADS
    // Zero means one thread per hardware thread. hardware_concurrency may report 0, hence the
    // floor of 1.
    if (asked == 0)
        asked = std::max(1u, std::thread::hardware_concurrency());
    return asked;
#else
    (void)asked;
    return 1;
#endif
}

// A shipment-wide value goes into every row: one no row could be priced
// with is refused before any is.
void CheckValues(const EntryValues& values, const calc::NumberFormatSettings& settings)
{
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < calc::kLetterCount; ++i) {
        // Absent and empty values are not checked here.
        if (!values[i] || values[i]->empty())
            continue;
        const auto letter = static_cast<calc::Letter>(i);
        try {
            // The value is parsed with the job's number settings and stored as a row's entry would
            // be. Only a refusal matters; the stored result is not used here.
            calc::StoreInput(letter, calc::NumberFromText(*values[i], settings));
        } catch (const calc::Exception& failure) {
            problems.push_back(texts::BadValue(LetterChar(letter), form::ErrorBoxText(failure.message())));
        }
    }
    if (!problems.empty())
        throw EntryColumnsError(std::move(problems));
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::filesystem::path PathOf(const std::string& utf8)
{
    // Passing through char8_t makes the path read as UTF-8 on every platform, not in the system's
    // narrow encoding.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

SheetFormat FormatOf(const std::string& path)
{
    if (const auto format = SheetFormatOfPath(path))
        return *format;
    throw SheetError(path, 0, 0, std::string(texts::kUnknownFormat));
}

} // namespace

const char* JobCancelled::what() const noexcept { return "cancelled"; }

JobSummary PriceSheet(SheetReader& reader, SheetWriter& writer, const JobOptions& options, const JobHooks& hooks)
{
    const Clock::time_point start = Clock::now();
    // The flag only signals; no data comes with it, so a relaxed load is enough.
    auto checkCancel = [&] {
        if (hooks.cancel != nullptr && hooks.cancel->load(std::memory_order_relaxed))
            throw JobCancelled();
    };

    SheetRow header;
    if (!reader.next(header))
        throw SheetError(options.inputName, 0, 0, std::string(texts::kEmptySheet));
    // Mapping comes before the value checks, so a column conflict is reported even when a value is
    // also malformed.
    const EntrySources sources = MapEntryColumns(header, options.values);
    CheckValues(options.values, options.settings);
    checkCancel();

    std::vector<SheetCell> titles(texts::kAddedColumnTitles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        titles[i].kind = SheetCell::Kind::Text;
        titles[i].entryText = texts::kAddedColumnTitles[i];
    }
    // The header row is written first, followed by the titles of the added columns.
    writer.write(header, titles);

    JobSummary summary;
    std::map<std::string, std::uint64_t> failures;
    auto writeBatch = [&](Batch& batch) {
        // A batch formatted apart arrives as bytes and is written in one call. Its rows are still
        // walked to count the summary.
        if (writer.formatsApart())
            writer.writeBytes(batch.bytes);
        for (std::size_t i = 0; i < batch.count; ++i) {
            // Empty rows go into the output but are not counted as read, priced or failed.
            if (!batch.holds[i])
                continue;
            ++summary.rowsRead;
            const PricedRow& priced = batch.priced[i];
            if (!writer.formatsApart())
                writer.write(batch.rows[i], priced.added);
            if (priced.kind == calc::CalculationOutcome::Computed)
                ++summary.priced;
            else
                ++failures[priced.message];
        }
    };

    const unsigned threads = ThreadCount(options.threads);
    const Pricing pricing{sources, options.settings, header.cells.size(), writer, reader};
    const bool apart = reader.parsesApart();
    // More than one thread gets 2*threads+2 slots, so 4 threads give 10 slots in flight or waiting
    // to be written. A single thread uses one slot, priced inline.
    std::vector<Batch> slots(threads > 1 ? 2 * threads + 2 : 1);
    Workers workers(threads > 1 ? threads : 0, pricing); // after the slots: stopped before they go
    std::uint64_t rowsRead = 0;
    // Starting at the header's number lets the first batch's previousRow measure gaps from the
    // header.
    std::uint32_t lastRow = header.number;
    std::size_t next = 0;
    for (;; next = (next + 1) % slots.size()) {
        checkCancel();
        Batch& batch = slots[next];
        // A slot comes round again only after a full turn of the ring, so its batch is the oldest
        // in flight. Writing it now keeps the output in reading order.
        if (batch.inFlight) {
            workers.await(batch);
            writeBatch(batch);
        }
        batch.count = 0;
        try {
            if (apart)
                while (batch.count < kBatchRows && reader.nextRaw(batch.raws[batch.count], batch.numbers[batch.count]))
                    ++batch.count;
            else
                while (batch.count < kBatchRows && reader.next(batch.rows[batch.count]))
                    ++batch.count;
        } catch (...) {
            // A fault of the rows before, found on the workers, is the first.
            const std::exception_ptr fault = std::current_exception();
            // Awaiting rethrows a worker's failure, so an error found in earlier rows wins over
            // the read fault.
            for (std::size_t k = 1; k < slots.size(); ++k)
                if (Batch& before = slots[(next + k) % slots.size()]; before.inFlight)
                    workers.await(before);
            // Then one in the rows read into this batch before the fault.
            SheetRow scratch;
            // Parsing, on this thread, the rows read before the fault raises their own error
            // first, if one of them has one.
            for (std::size_t i = 0; apart && i < batch.count; ++i)
                reader.parseRaw(batch.raws[i], batch.numbers[i], scratch);
            std::rethrow_exception(fault);
        }
        // An empty read means the input has ended. This slot was written before the read, so
        // nothing of it is in flight.
        if (batch.count == 0)
            break;
        batch.previousRow = lastRow;
        // The last row's number becomes the next batch's previousRow.
        lastRow = apart ? batch.numbers[batch.count - 1] : batch.rows[batch.count - 1].number;
        rowsRead += batch.count;
        workers.submit(batch);
        if (hooks.progress)
            hooks.progress({rowsRead, reader.progress(), SecondsSince(start)});
    }
    // The slots still in flight, oldest first: the ring's order from the
    // slot after the empty one the reading ended in.
    for (std::size_t k = 1; k < slots.size(); ++k) {
        checkCancel();
        Batch& batch = slots[(next + k) % slots.size()];
        if (batch.inFlight) {
            workers.await(batch);
            writeBatch(batch);
        }
    }
    // finish comes only after every batch has been written.
    writer.finish();

    // Each counted row is either priced or failed.
    summary.failed = summary.rowsRead - summary.priced;
    summary.failures.assign(failures.begin(), failures.end());
    // The map already holds messages in alphabetical order, and the stable sort by count keeps
    // that order among equal counts: a:3, b:5, x:3 gives b, a, x.
    std::stable_sort(summary.failures.begin(), summary.failures.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    summary.seconds = SecondsSince(start);
    return summary;
}

JobSummary PriceFile(const std::string& inputPath, const std::string& outputPath, const JobOptions& options,
                     const JobHooks& hooks)
{
    const SheetFormat inputFormat = FormatOf(inputPath);
    const SheetFormat outputFormat = FormatOf(outputPath);
    std::error_code error;
    // With an error code, equivalent returns false when either path does not exist, so a new
    // output passes. Two names for one file would write over the input while it is being read.
    if (std::filesystem::equivalent(PathOf(inputPath), PathOf(outputPath), error))
        throw SheetError(outputPath, 0, 0, std::string(texts::kSameFile));

    InputFile input(inputPath);
    // The temporary output is created only after the input has opened. It is committed only after
    // pricing returns, so any exception leaves an existing output untouched.
    OutputFile output(outputPath);
    JobOptions named = options;
    // The input's path names the sheet in refusals such as an empty sheet.
    named.inputName = inputPath;
    const auto reader = OpenSheetReader(inputFormat, input, inputPath, options.read);
    const auto writer = OpenSheetWriter(outputFormat, output, outputPath, options.write);
    const JobSummary summary = PriceSheet(*reader, *writer, named, hooks);
    output.commit();
    return summary;
}

SheetRow ReadSheetHeader(std::string_view input, const std::string& inputName, const SheetReadOptions& options)
{
    MemorySource source(input);
    // Only the header row is read; the reader's format comes from the input's name.
    const auto reader = OpenSheetReader(FormatOf(inputName), source, inputName, options);
    SheetRow header;
    if (!reader->next(header))
        throw SheetError(inputName, 0, 0, std::string(texts::kEmptySheet));
    return header;
}

JobSummary PriceBytes(std::string_view input, const std::string& inputName, SheetFormat outputFormat,
                      ByteSink& output, const JobOptions& options, const JobHooks& hooks)
{
    MemorySource source(input);
    JobOptions named = options;
    named.inputName = inputName;
    const auto reader = OpenSheetReader(FormatOf(inputName), source, inputName, options.read);
    // The empty name leaves the writer's refusals without a file name.
    const auto writer = OpenSheetWriter(outputFormat, output, "", options.write);
    return PriceSheet(*reader, *writer, named, hooks);
}

} // namespace pricelist
