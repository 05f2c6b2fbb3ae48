#pragma once
// The application object: title, icon, main window, main-window hooks,
// minimise and restore, modal showing, and the error box that every
// exception escaping an event handler ends in.
#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QDialog;

// A window message as the main-window hooks see it.
struct TMessage {
    unsigned Msg = 0;
    quintptr WParam = 0;
    qintptr LParam = 0;
    qintptr Result = 0;
};

inline constexpr unsigned WM_SYSCOMMAND = 274;
inline constexpr quintptr SC_MINIMIZE = 61472;
inline constexpr quintptr SC_RESTORE = 61728;

// Something that watches the messages of the application's window; a hook
// that answers true ends the processing of the message.
class TMainWindowHook {
public:
    virtual bool MainWindowHook(TMessage& message) = 0;

protected:
    ~TMainWindowHook() = default;
};

// The executable's file name without its directory, cut at its first full
// stop, every character after the first in lower case.
QString ApplicationTitleFromPath(const QString& executablePath);

// The error box's text: a full stop is appended when the message's last
// character sorts above the full stop.
QString ErrorBoxText(const QString& message);

// "Exception %s in module %s at %p.\r\n%s%s\r\n" of the fatal start-up box.
QString FatalStartupText(const std::exception& error, const QString& moduleName);

class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    static TApplication* Instance();

    QString Title() const { return title_; }
    QIcon Icon() const { return icon_; }
    QWidget* MainForm() const { return mainForm_; }

    // Creates a form owned by the application; the first one becomes the main window.
    template <class Form>
    Form* CreateForm()
    {
        auto* form = new Form();
        adoptForm(form);
        return form;
    }

    void HookMainWindow(TMainWindowHook* hook);
    void UnhookMainWindow(TMainWindowHook* hook);
    // The application window's procedure: the hooks in order, then its own
    // handling of the minimise and restore commands.
    void WindowProc(TMessage& message);

    bool IsMinimized() const;
    void Minimize();
    void Restore();
    void Terminate();
    int ShowModal(QDialog* dialog);

    std::function<void()> OnMinimize;
    std::function<void()> OnRestore;

    // Shows the error box for a failure that escaped a handler.
    void ShowException(const std::exception& error);
    // Shows the "Application Error" box for a failure while the windows are created.
    void ShowFatalStartupError(const std::exception& error);

    // Shows the main window and runs the message loop until Terminate.
    int Run();

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adoptForm(QWidget* form);

    QString title_;
    QIcon icon_;
    QPointer<QWidget> mainForm_;
    QPointer<QWidget> focusBeforeMinimize_;
    std::vector<std::unique_ptr<QWidget>> forms_;
    std::vector<TMainWindowHook*> hooks_;
};
