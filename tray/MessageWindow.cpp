#include "MessageWindow.h"

#include <QGuiApplication>
#include <QSessionManager>

TMessageWindow::TMessageWindow(Procedure procedure) : procedure_(std::move(procedure))
{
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
