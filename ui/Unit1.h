#pragma once
// The calculator window: twelve entries, three results, OK and CE, the main
// menu and the tray icon's popup menu.
#include "Component.h"
#include "PriceFormulas.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <utility>

class QDialog;
class QKeyEvent;
class QLineEdit;
class TQtImageList;
class TQtPopupMenu;
class TTrayIcon;

namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow, public TComponent {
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
    // The key filter of all twelve entries: the typed character passes when
    // it is a digit 0 to 9, a full stop, the decimal separator or backspace;
    // any other becomes '\0' and is discarded.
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
    // Which entry field holds which letter.
    std::array<std::pair<calc::Letter, QLineEdit*>, calc::kLetterCount> letterEntries() const;
    void resolveMenuImages();
    void loadTrayIcon();
    void showDialog(QDialog* dialog);

    // Components owned by the window, in the order they are declared.
    TQtImageList* imageList1_ = nullptr;
    TTrayIcon* trayIcon1_ = nullptr;
    TQtImageList* imageList2_ = nullptr;
    TQtPopupMenu* popupMenu1_ = nullptr;
    bool shown_ = false;
};

extern TForm1* Form1;
