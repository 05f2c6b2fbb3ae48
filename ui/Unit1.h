#pragma once
// The calculator window: twelve entries, three results, OK and CE, the main
// menu and the tray icon's popup menu.
#include "ImageList.h"

#include <QMainWindow>

#include <memory>

class QDialog;
class QKeyEvent;
class QLineEdit;
class QMenu;

namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1* form() const { return ui.get(); }
    QMenu* PopupMenu1() const { return popupMenu1_.get(); }
    const TImageList& ImageList1() const { return imageList1_; }
    const TImageList& ImageList2() const { return imageList2_; }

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
    void showDialog(QDialog* dialog);

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<QMenu> popupMenu1_;
    TImageList imageList1_;
    TImageList imageList2_;
    bool shown_ = false;
};

extern TForm1* Form1;
