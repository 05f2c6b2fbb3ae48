#include "qt/Application.h"

#include "Exceptions.h"
#include "LayoutFonts.h"
#include "MessageDialogs.h"
#include "MessageWindow.h"
#include "ProgramTexts.h"
#include "qt/RegionalSettings.h"
#include "PngPicture.h"
#include "QtTrayParts.h"
#include "TerminationSignals.h"

#include <QDialog>
#include <QCursor>
#include <QSessionManager>
#include <QFileInfo>
#include <QPixmap>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cstdio>

#if defined(__unix__)
#include <dlfcn.h>
#endif

namespace {

QString exceptionMessage(const std::exception& error)
{
    if (const auto* exception = dynamic_cast<const calc::Exception*>(&error))
        return QString::fromStdString(exception->message());
    return QString::fromUtf8(error.what());
}

QString exceptionClassName(const std::exception& error)
{
    if (const auto* exception = dynamic_cast<const calc::Exception*>(&error))
        return QString::fromLatin1(exception->className());
    return QStringLiteral("Exception");
}

// The raising code's address relative to its module, as a debugger reads it.
quintptr moduleRelativeAddress(const std::exception& error)
{
    const auto* exception = dynamic_cast<const calc::Exception*>(&error);
    if (exception == nullptr || exception->address() == nullptr)
        return 0;
    auto address = reinterpret_cast<quintptr>(exception->address());
#if defined(__unix__)
    Dl_info info;
    if (dladdr(exception->address(), &info) != 0 && info.dli_fbase != nullptr)
        address -= reinterpret_cast<quintptr>(info.dli_fbase);
#endif
    return address;
}

} // namespace

QString FatalStartupText(const std::exception& error, const QString& moduleName)
{
    return QString::fromStdString(form::FatalStartupText(exceptionClassName(error).toStdString(),
                                                         moduleName.toStdString(), moduleRelativeAddress(error),
                                                         exceptionMessage(error).toStdString()));
}

// The resources live in a static library; this keeps the linker from dropping them.
static void initialiseResources() { Q_INIT_RESOURCE(pricecalc); }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    initialiseResources();
    InstallLayoutFonts();
    numberFormat_ = NumberFormatSettingsFromEnvironment();
    title_ = QString::fromStdString(form::ApplicationTitleFromPath(
        (argc > 0 ? QString::fromLocal8Bit(argv[0]) : applicationFilePath()).toStdString()));
    icon_ = QIcon(LoadPngPicture(QStringLiteral(":/MAINICON")));
    setWindowIcon(icon_);
    setApplicationName(title_);
    // Docks and task bars find the program's name and icon by this.
    setDesktopFileName(QStringLiteral(PRICECALC_APP_ID));
    setQuitOnLastWindowClosed(false);
    watchSessionEnd();
}

// The session asking whether it may end reaches every message window as
// its query; those that agreed are told of the end when the program quits.
void TApplication::watchSessionEnd()
{
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        endingSession_.clear();
        for (TMessageWindow* window : TMessageWindow::All())
            if (window->Perform(wm::QueryEndSession, 0, 0) != 0)
                endingSession_.push_back(window);
    });
    connect(this, &QCoreApplication::aboutToQuit, this, [this] {
        for (TMessageWindow* window : std::exchange(endingSession_, {}))
            if (TMessageWindow::Exists(window))
                window->Perform(wm::EndSession, 1, 0);
    });
}

TApplication::~TApplication()
{
    // Forms go before the application object, the last created first.
    while (!forms_.empty())
        forms_.pop_back();
}

TApplication* TApplication::Instance() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

void TApplication::adoptForm(QWidget* form)
{
    forms_.emplace_back(form);
    if (!mainForm_) {
        mainForm_ = form;
        form->installEventFilter(this);
    }
}

void TApplication::HookMainWindow(TMainWindowHook* hook) { hooks_.push_back(hook); }

void TApplication::UnhookMainWindow(TMainWindowHook* hook)
{
    const auto found = std::find(hooks_.begin(), hooks_.end(), hook);
    if (found != hooks_.end())
        hooks_.erase(found);
}

void TApplication::WindowProc(TMessage& message)
{
    // A hook may unhook itself or others while it runs: walk a copy.
    const std::vector<TMainWindowHook*> hooks = hooks_;
    for (TMainWindowHook* hook : hooks) {
        if (std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end())
            continue;
        if (hook->MainWindowHook(message))
            return;
    }
    if (message.Msg == wm::SysCommand) {
        const std::uintptr_t command = message.WParam & ~std::uintptr_t{0xF};
        if (command == sc::Minimize)
            Minimize();
        else if (command == sc::Restore)
            Restore();
    }
}

bool TApplication::IsMinimized() const { return mainForm_ && minimized_; }

bool TApplication::IsIconic() const { return IsMinimized(); }

// The task-bar button is the mapped main window: hiding the minimised window
// takes it off the task bar, restoring maps it again.
void TApplication::ShowWindow(int command)
{
    if (!mainForm_)
        return;
    if (command == sw::Hide && minimized_ && !hiddenFromTaskBar_) {
        hiddenFromTaskBar_ = true;
        mainForm_->hide();
    } else if (command == sw::Restore && hiddenFromTaskBar_) {
        Restore();
    } else if (command == sw::ShowMinNoActive && hiddenFromTaskBar_) {
        // Back on the task bar, still minimised, as no system command.
        hiddenFromTaskBar_ = false;
        changingWindowState_ = true;
        mainForm_->showMinimized();
        changingWindowState_ = false;
    }
}

void TApplication::SetForegroundWindow()
{
    if (!mainForm_)
        return;
    mainForm_->raise();
    mainForm_->activateWindow();
}

bool TApplication::SetActiveFormForeground()
{
    QWidget* active = activeWindow();
    if (active == nullptr)
        return false;
    active->activateWindow();
    return true;
}

TPoint TApplication::GetCursorPos() const
{
    const QPoint cursor = QCursor::pos();
    return {cursor.x(), cursor.y()};
}

std::unique_ptr<TTimer> TApplication::CreateTimer(std::function<void()> onTimer)
{
    return std::make_unique<TQtTimer>(std::move(onTimer));
}

std::unique_ptr<TMessageWindow> TApplication::AllocateHWnd(std::function<void(TMessage&)> procedure)
{
    return std::make_unique<TMessageWindow>(std::move(procedure));
}

bool TApplication::KeyDown(int virtualKey) const
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    switch (virtualKey) {
    case vk::Shift: return modifiers.testFlag(Qt::ShiftModifier);
    case vk::Control: return modifiers.testFlag(Qt::ControlModifier);
    case vk::Menu: return modifiers.testFlag(Qt::AltModifier);
    default: return false;
    }
}

// Runs once per minimise, whoever asks: the window manager (whose change
// has minimised the window already), a hook, or the application's own
// handling of the command after the hooks.
void TApplication::Minimize()
{
    if (!mainForm_ || minimized_)
        return;
    minimized_ = true;
    if (!mainForm_->isMinimized()) {
        focusBeforeMinimize_ = focusWidget();
        changingWindowState_ = true;
        mainForm_->showMinimized();
        changingWindowState_ = false;
    }
    if (OnMinimize)
        OnMinimize();
}

// A Wayland compositor minimises a window without telling the program: a
// window that is not active may be minimised, and only showing it afresh
// brings it back for sure.
bool TApplication::mayBeMinimizedUnseen() const
{
    return platformName().startsWith(QLatin1String("wayland")) && !mainForm_->isActiveWindow();
}

// Runs once per restore, as Minimize does; the tray icon's restore, its
// showing of the task-bar window and the application's own handling of
// the command find the application restored after the first.
void TApplication::Restore()
{
    if (!mainForm_)
        return;
    const bool shown = !minimized_ && mainForm_->isVisible();
    const bool unseen = shown && mayBeMinimizedUnseen();
    if (shown && !unseen)
        return;
    minimized_ = false;
    hiddenFromTaskBar_ = false;
    changingWindowState_ = true;
    if (unseen)
        mainForm_->hide();
    if (mainForm_->isMinimized() || !mainForm_->isVisible())
        mainForm_->showNormal();
    changingWindowState_ = false;
    mainForm_->raise();
    mainForm_->activateWindow();
    if (focusBeforeMinimize_)
        focusBeforeMinimize_->setFocus();
    bringModalDialogBack();
    if (OnRestore)
        OnRestore();
}

// A window manager may minimise a modal dialog, and with it often the main
// window, which the dialog keeps disabled: coming back to the program brings
// the dialog back on top, so the user is never locked out.
void TApplication::bringModalDialogBack()
{
    QWidget* modal = activeModalWidget();
    if (modal == nullptr || modal == mainForm_)
        return;
    if (modal->isMinimized() || !modal->isVisible())
        modal->showNormal();
    modal->raise();
    modal->activateWindow();
}

void TApplication::Terminate() { quit(); }

int TApplication::ShowModal(QDialog* dialog)
{
    dialog->installEventFilter(this);
    const int result = dialog->exec();
    dialog->removeEventFilter(this);
    return result;
}

void TApplication::ShowError(const QString& message)
{
    showMessage(form::ErrorBoxRequest(title_.toStdString(), message.toStdString()));
}

void TApplication::ShowException(const std::exception& error) { ShowError(exceptionMessage(error)); }

void TApplication::ShowFatalStartupError(const std::exception& error)
{
    const QString text = FatalStartupText(error, QFileInfo(applicationFilePath()).fileName());
    std::fputs(text.toLocal8Bit().constData(), stderr);
    showMessage(form::FatalStartupRequest(text.toStdString()));
}

int TApplication::Run()
{
    const TTerminationSignals endingSignals([this] {
        if (mainForm_)
            mainForm_->close();
        else
            Terminate();
    });
    if (mainForm_)
        mainForm_->show();
    exec();
    return 0;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    }
    return false;
}

bool TApplication::event(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        numberFormat_ = NumberFormatSettingsFromEnvironment();
    return QApplication::event(event);
}

// The main window's minimise and restore, by the user or the window manager,
// reach the application window as the system commands they would be.
bool TApplication::eventFilter(QObject* watched, QEvent* event)
{
    // A modal dialog minimised alone is shown again at once; minimised with
    // the main window, it comes back when the program does.
    if (watched != mainForm_ && event->type() == QEvent::WindowStateChange) {
        auto* dialog = static_cast<QWidget*>(watched);
        if (dialog->isMinimized())
            QMetaObject::invokeMethod(
                this,
                [this, dialog = QPointer<QWidget>(dialog)] {
                    if (dialog && dialog->isMinimized() && !IsMinimized())
                        bringModalDialogBack();
                },
                Qt::QueuedConnection);
    }
    const bool mainWindowBack = event->type() == QEvent::WindowActivate
                                || (event->type() == QEvent::WindowStateChange && !mainForm_->isMinimized());
    if (watched == mainForm_ && mainWindowBack && activeModalWidget() != nullptr)
        QMetaObject::invokeMethod(this, &TApplication::bringModalDialogBack, Qt::QueuedConnection);
    if (watched == mainForm_ && event->type() == QEvent::WindowStateChange && !changingWindowState_) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool wasMinimized = change->oldState().testFlag(Qt::WindowMinimized);
        const bool minimized = mainForm_->isMinimized();
        if (minimized != wasMinimized) {
            if (minimized)
                focusBeforeMinimize_ = focusWidget();
            // Posted, as the window manager's command would be: the state
            // change finishes before the hooks act on it.
            const std::uintptr_t command = minimized ? sc::Minimize : sc::Restore;
            QMetaObject::invokeMethod(
                this,
                [this, command] {
                    TMessage message{wm::SysCommand, command, 0, 0};
                    WindowProc(message);
                },
                Qt::QueuedConnection);
        }
    }
    return QApplication::eventFilter(watched, event);
}
