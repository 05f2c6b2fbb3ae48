/*
 * Sends every message through showMessage, which passes the request to a replaceable presenter
 * kept in one function-local static. When that presenter is empty, it builds a modal QMessageBox
 * over the active window instead.
 */
#include "MessageDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

MessagePresenter& presenter()
{
    static MessagePresenter current;
    return current;
}

void showMessageBox(const MessageRequest& request)
{
    QMessageBox box(request.kind == MessageKind::Information ? QMessageBox::Information : QMessageBox::Critical,
                    request.caption, request.text, QMessageBox::NoButton, QApplication::activeWindow());
    // The single button is both default and escape button, so Enter and Esc both close the box
    // through it.
    QPushButton* button = box.addButton(request.button, QMessageBox::AcceptRole);
    box.setDefaultButton(button);
    box.setEscapeButton(button);
    box.exec();
}

} // namespace

void showMessage(const MessageRequest& request)
{
    if (presenter())
        presenter()(request);
    else
        showMessageBox(request);
}

void setMessagePresenter(MessagePresenter replacement) { presenter() = std::move(replacement); }

void showInformation(const QString& text)
{
    showMessage({MessageKind::Information, QStringLiteral("提示"), text, QStringLiteral("确定")});
}
