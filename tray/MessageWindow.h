#pragma once
// A hidden window of messages bound to one procedure, as the tray icon's
// callback messages and the session's end reach it. A platform with real
// windows derives its own, which carries the window's handle.
#include "WindowMessages.h"

#include <functional>
#include <vector>

class TMessageWindow {
public:
    using Procedure = std::function<void(TMessage&)>;

    explicit TMessageWindow(Procedure procedure);
    virtual ~TMessageWindow();
    TMessageWindow(const TMessageWindow&) = delete;
    TMessageWindow& operator=(const TMessageWindow&) = delete;

    // Delivers one message; gives the result the procedure left.
    std::intptr_t Perform(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // Delivers a message to every message window that exists.
    static void Broadcast(unsigned message, std::uintptr_t wParam = 0);
    static bool Exists(const TMessageWindow* window);
    // Every message window, the first made first.
    static std::vector<TMessageWindow*> All();

private:
    Procedure procedure_;
};
