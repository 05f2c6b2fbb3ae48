#pragma once
// The calculator window: twelve entries, three results, OK and CE, the main
// menu and the tray icon's popup menu.
#include "Component.h"
#include "Form1Handlers.h"
#include "Form1Shell.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <string>
#include <string_view>

class QDialog;
class QKeyEvent;
class QLineEdit;
class TQtImageList;
class TQtPopupMenu;
class TTrayIcon;

namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow, public TComponent, public form::TForm1Shell {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The Designer form, set up once; tests reach the controls through it.
    const std::unique_ptr<Ui::TForm1> ui;
    TQtPopupMenu* PopupMenu1() const { return popupMenu1_; }
    TQtImageList* ImageList1() const { return imageList1_; }
    TQtImageList* ImageList2() const { return imageList2_; }
    TTrayIcon* TrayIcon1() const { return trayIcon1_; }

public slots:
    void FormShow();
    // The key filter of all twelve entries: a character that does not pass
    // becomes '\0' and is discarded.
    void Edit4KeyPress(QObject* sender, QChar& key);
    void Button17Click();
    void Button18Click();
    void N1Click();
    void H1Click();
    void N3Click();
    void X1Click();
    void N4Click();

public:
    // The window's fields and services as the shared handlers reach them.
    std::string FieldText(form::Field field) const override;
    void SetFieldText(form::Field field, std::string_view text) override;
    void FocusField(form::Field field) override;
    void ShowMessage(const form::MessageRequest& request) override;
    void ShowModal(form::Dialog dialog) override;
    void CloseMainWindow() override;
    std::string ApplicationTitle() const override;
    calc::NumberFormatSettings NumberFormat() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field(form::Field name) const { return fields_[static_cast<std::size_t>(name)]; }
    void connectMenuCommands();
    void resolveMenuImages();
    void loadTrayIcon();

    // Components owned by the window, in the order they are declared.
    TQtImageList* imageList1_ = nullptr;
    TTrayIcon* trayIcon1_ = nullptr;
    TQtImageList* imageList2_ = nullptr;
    TQtPopupMenu* popupMenu1_ = nullptr;
    bool shown_ = false;
    std::array<QLineEdit*, form::kFieldCount> fields_{};
    form::TForm1Handlers handlers_{*this};
};

extern TForm1* Form1;
