// pricecalc-sheet's run: the job, its progress on a terminal, its summary and its exit code.
#include "SheetProgram.h"

#include "CommandLine.h"
#include "EntryColumns.h"
#include "PriceListJob.h"
#include "PriceListTexts.h"
#include "ProductInfo.h"

#include <chrono>
#include <string_view>

namespace texts = pricelist::texts;

namespace {

constexpr std::string_view kProgram = "pricecalc-sheet";
// The summary counts every failure; only this many are listed.
constexpr std::size_t kFailureLinesShown = 10;

// The flush after each line keeps out and err in write order, and keeps the progress line's
// redrawing in order with them.
void Line(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void Refusal(const SheetConsole& console, std::string_view text)
{
    Line(console.err, std::string(kProgram) + ": " + std::string(text));
}

// On a terminal, after the first second, a line rewritten in place.
class ProgressDisplay {
public:
    // Keeps a reference, so it must not outlive the console it is given.
    explicit ProgressDisplay(const SheetConsole& console) : console_(console) {}
    ~ProgressDisplay() { clear(); }

    void show(const pricelist::JobProgress& progress)
    {
        // Nothing is shown before one second, then at most every 0.2 s: at 1.0 it shows, at 1.1 it
        // skips, and at 1.25 it shows again. Seconds is at least 1 here, so the rate never divides
        // by zero.
        if (!console_.terminal || progress.seconds < 1.0 || progress.seconds - lastShown_ < 0.2)
            return;
        lastShown_ = progress.seconds;
        const std::string line = texts::ProgressLine(progress.rowsRead, progress.fraction * 100,
                                                     static_cast<double>(progress.rowsRead) / progress.seconds);
        // \r goes back to the start of the line, and ESC[K erases what is left of a longer earlier
        // line.
        std::fprintf(console_.err, "\r%s\x1b[K", line.c_str());
        std::fflush(console_.err);
        shown_ = true;
    }

    // Must run before any other output to err or out, or that text lands on the progress line.
    void clear()
    {
        if (shown_) {
            std::fputs("\r\x1b[K", console_.err);
            std::fflush(console_.err);
            shown_ = false;
        }
    }

private:
    const SheetConsole& console_;
    double lastShown_ = 0;
    bool shown_ = false;
};

} // namespace

int RunSheetProgram(const std::vector<std::string>& arguments, const SheetConsole& console)
{
    SheetCommand command = ParseSheetCommand(arguments);
    switch (command.action) {
    case SheetCommand::Help:
        std::fputs(texts::HelpText(kProgram).c_str(), console.out);
        return kExitPriced;
    case SheetCommand::Version:
        std::fputs(texts::VersionText(kProgram, PRICECALC_VERSION).c_str(), console.out);
        return kExitPriced;
    // Both the error and the hint about --help go to err, and the exit code says nothing was
    // written.
    case SheetCommand::Refused:
        Refusal(console, command.error);
        Refusal(console, texts::kTryHelp);
        return kExitNothingWritten;
    case SheetCommand::Price:
        break;
    }
    // The regional setting replaces the whole settings block, and only when no separator was
    // given.
    if (!command.decimalSeparatorGiven)
        command.options.settings = console.regional;

    ProgressDisplay display(console);
    pricelist::JobHooks hooks;
    hooks.cancel = console.stop;
    // Captures display by reference; hooks lives no longer than this call.
    hooks.progress = [&](const pricelist::JobProgress& progress) { display.show(progress); };
    try {
        const pricelist::JobSummary summary = pricelist::PriceFile(command.input, command.output, command.options,
                                                                   hooks);
        display.clear();
        Line(console.out, texts::SummaryLine(summary.rowsRead, summary.priced, summary.failed, summary.seconds));
        for (std::size_t i = 0; i < summary.failures.size() && i < kFailureLinesShown; ++i)
            Line(console.out, texts::FailureLine(summary.failures[i].second, summary.failures[i].first));
        // The output was written even when some rows failed; only the exit code differs.
        return summary.failed == 0 ? kExitPriced : kExitSomeFailed;
    } catch (const pricelist::JobCancelled&) {
        display.clear();
        Refusal(console, texts::kCancelled);
    } catch (const pricelist::EntryColumnsError& error) {
        display.clear();
        // One line per column problem, each prefixed with the input's name.
        for (const std::string& problem : error.problems())
            Refusal(console, command.input + "：" + problem);
        Refusal(console, texts::kNothingWritten);
    } catch (const std::exception& error) {
        display.clear();
        Refusal(console, error.what());
        Refusal(console, texts::kNothingWritten);
    }
    // Each caught failure ends here with code 2; exceptions not derived from std::exception pass
    // on to the caller.
    return kExitNothingWritten;
}
