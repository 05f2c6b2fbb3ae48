#pragma once
// A hidden window of messages bound to one procedure, as the tray icon's
// callback messages and the session's end reach it.
#include "WindowMessages.h"

#include <QObject>

#include <functional>

class TMessageWindow : public QObject {
    Q_OBJECT

public:
    using Procedure = std::function<void(TMessage&)>;

    explicit TMessageWindow(Procedure procedure);
    ~TMessageWindow() override;

    // Delivers one message; gives the result the procedure left.
    qintptr Perform(unsigned message, quintptr wParam, qintptr lParam);
    // Delivers a message to every message window that exists.
    static void Broadcast(unsigned message);

private:
    Procedure procedure_;
    bool sessionEnding_ = false;
};
