#include "MessageWindow.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <algorithm>
#include <vector>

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
    // The session asking whether it may end, and then ending.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            sessionEnding_ = Perform(WM_QUERYENDSESSION, 0, 0) != 0;
        });
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            if (sessionEnding_)
                Perform(WM_ENDSESSION, 1, 0);
        });
    }
}

qintptr TMessageWindow::Perform(unsigned message, quintptr wParam, qintptr lParam)
{
    TMessage m{message, wParam, lParam, 0};
    procedure_(m);
    return m.Result;
}

TMessageWindow::~TMessageWindow() { std::erase(allWindows(), this); }

void TMessageWindow::Broadcast(unsigned message)
{
    // A procedure may create or destroy message windows: walk a copy.
    const std::vector<TMessageWindow*> windows = allWindows();
    for (TMessageWindow* window : windows)
        if (std::find(allWindows().begin(), allWindows().end(), window) != allWindows().end())
            window->Perform(message, 0, 0);
}
