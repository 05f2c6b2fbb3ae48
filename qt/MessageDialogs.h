#pragma once
// The two message boxes of the program, behind one function that tests can
// replace: the information dialog ("提示", one button "确定") and the error
// box (error icon, the application title as caption, one OK button).
// Texts are always shown as plain text: a message may quote what the user
// pasted, and that is shown as it is, markup included.
#include "MessageRequest.h"

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

enum class MessageKind { Information, Error };

struct MessageRequest {
    MessageKind kind;
    QString caption;
    QString text;
    QString button;
};

using MessagePresenter = std::function<void(const MessageRequest&)>;

// Shows the message modally; returns when the user has closed it.
void showMessage(const MessageRequest& request);

// Replaces what showMessage does; an empty presenter restores the real boxes.
void setMessagePresenter(MessagePresenter presenter);

// A box the shared behaviour asks for.
MessageRequest FromSharedRequest(const form::MessageRequest& request);
void showMessage(const form::MessageRequest& request);

// The real box for a request, not yet shown. A text too large for the
// screen's available area is shown elided in the middle, and the whole text
// is in the box's details, where it scrolls and can be selected and copied.
std::unique_ptr<QMessageBox> createMessageBox(const MessageRequest& request, QWidget* parent);
