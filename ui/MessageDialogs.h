#pragma once
// The two message boxes of the program, behind one function that tests can
// replace: the information dialog ("提示", one button "确定") and the error
// box (error icon, the application title as caption, one OK button).
#include <QString>

#include <functional>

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

// The information dialog of the program's own messages.
void showInformation(const QString& text);
