/*
 * Keeps a process-wide list of live message windows: each one adds itself when constructed and
 * removes itself when destroyed. Perform runs a message through the window's procedure and returns
 * the result the procedure set. Broadcast sends a message to each window in the list, skipping any
 * window destroyed partway through.
 */
#include "MessageWindow.h"

#include <algorithm>

namespace {

std::vector<TMessageWindow*>& allWindows()
{
    static std::vector<TMessageWindow*> windows;
    return windows;
}

} // namespace

TMessageWindow::TMessageWindow(Procedure procedure) : procedure_(std::move(procedure))
{
    allWindows().push_back(this);
}

TMessageWindow::~TMessageWindow() { std::erase(allWindows(), this); }

std::intptr_t TMessageWindow::Perform(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Result starts at 0, so a procedure that never sets it answers 0.
    TMessage m{message, wParam, lParam, 0};
    procedure_(m);
    return m.Result;
}

bool TMessageWindow::Exists(const TMessageWindow* window)
{
    return std::find(allWindows().begin(), allWindows().end(), window) != allWindows().end();
}

std::vector<TMessageWindow*> TMessageWindow::All() { return allWindows(); }

void TMessageWindow::Broadcast(unsigned message, std::uintptr_t wParam)
{
    // A procedure may create or destroy message windows: walk a copy.
    for (TMessageWindow* window : All())
        if (Exists(window))
            window->Perform(message, wParam, 0);
}
