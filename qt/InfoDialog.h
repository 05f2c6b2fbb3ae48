#pragma once
// The layout the Formula and About dialogs share: the banner panel, a line
// and the 确定 button. Each dialog lays its own labels over it.
#include <QDialog>

#include <memory>

namespace Ui {
class TInfoDialog;
}

class TInfoDialog : public QDialog {
    Q_OBJECT

public:
    ~TInfoDialog() override;

    // The shared layout's Designer form; each dialog's own labels are its `ui`.
    const std::unique_ptr<Ui::TInfoDialog> sharedUi;

public slots:
    void BitBtn1Click();

protected:
    explicit TInfoDialog(QWidget* parent = nullptr);
    // Lays a widget holding the dialog's own labels over the shared layout;
    // its window title becomes the dialog's caption.
    void adoptBody(QWidget* body);

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QMargins estimatedFrameMargins() const;
    void centreOnScreen(const QMargins& frame);

    bool placed_ = false;
    bool awaitingFrame_ = false; // placed by an estimate of the frame
};
