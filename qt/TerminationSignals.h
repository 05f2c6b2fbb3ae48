#pragma once
// SIGTERM, SIGHUP and SIGINT (a logout, kill, Ctrl+C in a terminal) end the
// program as its Exit command does. The handler only writes one byte to a
// pipe and puts the default actions back; the message loop reads the byte
// and runs the end. A second signal while the program ends meets the default
// action and ends the process at once.
#include <QObject>

#include <functional>

class QSocketNotifier;

class TTerminationSignals : public QObject {
    Q_OBJECT

public:
    // `end` runs on the GUI thread, once, for the first signal.
    explicit TTerminationSignals(std::function<void()> end, QObject* parent = nullptr);
    ~TTerminationSignals() override;

    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

private:
    void readSignal();

    std::function<void()> end_;
    QSocketNotifier* notifier_ = nullptr;
};
