#pragma once
// The application object: title, icon, main window, main-window hooks,
// minimise and restore, modal showing, and the error box that every
// exception escaping an event handler ends in. It alone keeps whether the
// application is minimised and whether its window is off the task bar.
#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "NumberFormatSettings.h"
#include "TrayHost.h"
#include "WindowMessages.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class TMessageWindow;

// The text of the fatal start-up box for a failure raised in moduleName.
QString FatalStartupText(const std::exception& error, const QString& moduleName);

class TApplication : public QApplication, public TTrayHost {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    static TApplication* Instance();

    QString Title() const { return title_; }
    QIcon Icon() const { return icon_; }
    QWidget* MainForm() const { return mainForm_; }
    // The user's regional settings, read at start-up and on every change.
    calc::NumberFormatSettings NumberFormat() const { return numberFormat_; }
    void SetNumberFormat(const calc::NumberFormatSettings& settings) { numberFormat_ = settings; }

    // Creates a form owned by the application; the first one becomes the main window.
    template <class Form>
    Form* CreateForm()
    {
        auto* form = new Form();
        adoptForm(form);
        return form;
    }

    const std::vector<TMainWindowHook*>& MainWindowHooks() const { return hooks_; }
    void HookMainWindow(TMainWindowHook* hook) override;
    void UnhookMainWindow(TMainWindowHook* hook) override;
    // The application window's procedure: the hooks in order, then its own
    // handling of the minimise and restore commands.
    void WindowProc(TMessage& message);

    bool IsMinimized() const;
    void Minimize();
    void Restore();
    void Terminate();
    int ShowModal(QDialog* dialog);

    // The platform services of the tray icon.
    void MinimizeApplication() override { Minimize(); }
    void RestoreApplication() override { Restore(); }
    bool IsIconic() const override;
    void ShowWindow(int command) override;
    void SetForegroundWindow() override;
    bool SetActiveFormForeground() override;
    TPoint GetCursorPos() const override;
    bool KeyDown(int virtualKey) const override;
    std::unique_ptr<TTimer> CreateTimer(std::function<void()> onTimer) override;
    std::unique_ptr<TMessageWindow> AllocateHWnd(std::function<void(TMessage&)> procedure) override;

    std::function<void()> OnMinimize;
    std::function<void()> OnRestore;

    // Shows the error box for a failure's message.
    void ShowError(const QString& message);
    // Shows the error box for a failure that escaped a handler.
    void ShowException(const std::exception& error);
    // Shows the "Application Error" box for a failure while the windows are created.
    void ShowFatalStartupError(const std::exception& error);

    // Shows the main window and runs the message loop until Terminate; an
    // ending signal closes the main window as its Exit command does.
    int Run();

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adoptForm(QWidget* form);
    bool mayBeMinimizedUnseen() const;
    void bringModalDialogBack();
    void watchSessionEnd();

    QString title_;
    calc::NumberFormatSettings numberFormat_;
    QIcon icon_;
    QPointer<QWidget> mainForm_;
    // The minimise and restore state: the application minimised (by its
    // own Minimize, or the window manager's, told through the system
    // command), its window hidden from the task bar while minimised, the
    // focus to give back, and our own window change under way, which the
    // window's state events must not report as a system command.
    bool minimized_ = false;
    bool hiddenFromTaskBar_ = false;
    QPointer<QWidget> focusBeforeMinimize_;
    bool changingWindowState_ = false;
    std::vector<TMessageWindow*> endingSession_;
    std::vector<std::unique_ptr<QWidget>> forms_;
    std::vector<TMainWindowHook*> hooks_;
};
