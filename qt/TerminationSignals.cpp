/*
 * Turns the ending signals into a byte on a pipe whose read end a socket notifier watches, so the
 * end callback runs from the Qt event loop rather than in the handler. The pipe ends sit in
 * file-scope variables the handler can reach; the object installs the handler last and, on
 * destruction, restores the defaults before closing the pipe.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kEndingSignals = {SIGTERM, SIGHUP, SIGINT};

// The pipe's ends, one pipe for the process; the handler only reads the write end.
int readEnd = -1;
volatile std::sig_atomic_t writeEnd = -1;

void setDisposition(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kEndingSignals)
        sigaction(signal, &action, nullptr);
}

// Async-signal-safe only: write(2) and sigaction(2).
void onEndingSignal(int signal)
{
    const int savedErrno = errno;
    setDisposition(SIG_DFL);
    const auto byte = static_cast<unsigned char>(signal);
    if (writeEnd >= 0)
        [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(std::function<void()> end, QObject* parent)
    : QObject(parent), end_(std::move(end))
{
    int ends[2];
    // Non-blocking, so neither the handler's write nor the drain loop can stall; on failure no
    // handler is installed and the signals keep their default action.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("pricecalc: no pipe for the ending signals");
        return;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::readSignal);
    setDisposition(onEndingSignal);
}

TTerminationSignals::~TTerminationSignals()
{
    if (notifier_ == nullptr)
        return;
    setDisposition(SIG_DFL);
    const int oldWriteEnd = writeEnd;
    writeEnd = -1;
    close(oldWriteEnd);
    close(readEnd);
    readEnd = -1;
}

void TTerminationSignals::readSignal()
{
    unsigned char byte = 0;
    while (read(readEnd, &byte, 1) == 1) {
    }
    notifier_->setEnabled(false);
    if (end_)
        end_();
}
