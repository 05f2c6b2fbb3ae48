#include "Application.h"

#include "Exceptions.h"
#include "LayoutFonts.h"
#include "MessageDialogs.h"
#include "ProgramTexts.h"
#include "RegionalSettings.h"
#include "PngPicture.h"
#include "TerminationSignals.h"

#include <QDialog>
#include <QCursor>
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
    if (message.Msg == WM_SYSCOMMAND) {
        const quintptr command = message.WParam & ~quintptr{0xF};
        if (command == SC_MINIMIZE)
            Minimize();
        else if (command == SC_RESTORE)
            Restore();
    }
}

bool TApplication::IsMinimized() const { return mainForm_ && (mainForm_->isMinimized() || hiddenFromTaskBar_); }

bool TApplication::IsIconic() const { return IsMinimized(); }

// The task-bar button is the mapped main window: hiding the minimised window
// takes it off the task bar, restoring maps it again.
void TApplication::ShowWindow(int command)
{
    if (!mainForm_)
        return;
    if (command == SW_HIDE && mainForm_->isMinimized()) {
        hiddenFromTaskBar_ = true;
        mainForm_->hide();
    } else if (command == SW_RESTORE && hiddenFromTaskBar_) {
        Restore();
    } else if (command == SW_SHOWMINNOACTIVE && hiddenFromTaskBar_) {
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

QPoint TApplication::GetCursorPos() const { return QCursor::pos(); }

bool TApplication::KeyDown(int virtualKey) const
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    switch (virtualKey) {
    case VK_SHIFT: return modifiers.testFlag(Qt::ShiftModifier);
    case VK_CONTROL: return modifiers.testFlag(Qt::ControlModifier);
    case VK_MENU: return modifiers.testFlag(Qt::AltModifier);
    default: return false;
    }
}

void TApplication::Minimize()
{
    if (!mainForm_ || IsMinimized())
        return;
    focusBeforeMinimize_ = focusWidget();
    changingWindowState_ = true;
    mainForm_->showMinimized();
    changingWindowState_ = false;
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

void TApplication::Restore()
{
    if (!mainForm_)
        return;
    const bool shown = !IsMinimized() && mainForm_->isVisible();
    const bool unseen = shown && mayBeMinimizedUnseen();
    if (shown && !unseen)
        return;
    hiddenFromTaskBar_ = false;
    changingWindowState_ = true;
    if (unseen)
        mainForm_->hide();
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
            const quintptr command = minimized ? SC_MINIMIZE : SC_RESTORE;
            QMetaObject::invokeMethod(
                this,
                [this, command] {
                    TMessage message{WM_SYSCOMMAND, command, 0, 0};
                    WindowProc(message);
                },
                Qt::QueuedConnection);
        }
    }
    return QApplication::eventFilter(watched, event);
}
