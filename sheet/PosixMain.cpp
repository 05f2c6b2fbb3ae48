// pricecalc-sheet's entry on Linux: the arguments, the terminal, the
// regional setting and the signals that stop it.
#include "RegionalSettings.h"
#include "SheetProgram.h"

#include <signal.h>
#include <unistd.h>

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RequestStop(int) { stopRequested.store(true); }

// SIGINT and SIGTERM stop the job between batches, which then leaves no
// output behind. A second signal meets the default action.
void InstallStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = RequestStop;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    InstallStopSignals();
    SheetConsole console;
    console.terminal = isatty(STDERR_FILENO) == 1;
    console.regional = NumberFormatSettingsFromEnvironment();
    console.stop = &stopRequested;
    return RunSheetProgram(std::vector<std::string>(argv + 1, argv + argc), console);
}
