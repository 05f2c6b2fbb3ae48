#pragma once
// The calculator window: twelve entries, three results, OK and CE, the main
// menu and the tray icon's popup menu.
#include "Component.h"

#include <QMainWindow>

#include <memory>

class QDialog;
class QKeyEvent;
class QLineEdit;
class TImageList;
class TPopupMenu;
class TTrayIcon;

namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow, public TComponent {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1* form() const { return ui.get(); }
    TPopupMenu* PopupMenu1() const { return popupMenu1_; }
    TImageList* ImageList1() const { return imageList1_; }
    TImageList* ImageList2() const { return imageList2_; }
    TTrayIcon* TrayIcon1() const { return trayIcon1_; }

    // The twelve entries in letter order A to L.
    QList<QLineEdit*> Entries() const;

public slots:
    void FormShow();
    // The key filter of all twelve entries: the typed character passes when
    // it is a digit, a full stop or backspace; any other becomes '\0' and is discarded.
    void Edit4KeyPress(QObject* sender, QChar& key);
    void Button17Click();
    void Button18Click();
    void N1Click();
    void H1Click();
    void N3Click();
    void X1Click();
    void N4Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resolveMenuImages();
    void loadTrayIcon();
    void showDialog(QDialog* dialog);

    std::unique_ptr<Ui::TForm1> ui;
    // Components owned by the window, in the order they are declared.
    TImageList* imageList1_ = nullptr;
    TTrayIcon* trayIcon1_ = nullptr;
    TImageList* imageList2_ = nullptr;
    TPopupMenu* popupMenu1_ = nullptr;
    bool shown_ = false;
};

extern TForm1* Form1;
