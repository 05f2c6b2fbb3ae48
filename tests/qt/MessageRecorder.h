#pragma once
// Replaces the message boxes for a test and records what they would show,
// with what the calculator window held at that moment.
#include "MessageDialogs.h"

#include <QStringList>
#include <functional>
#include <vector>

class MessageRecorder {
public:
    MessageRecorder()
    {
        setMessagePresenter([this](const MessageRequest& request) {
            messages.push_back(request);
            if (onMessage)
                onMessage(request);
        });
    }
    ~MessageRecorder() { setMessagePresenter({}); }

    std::vector<MessageRequest> messages;
    std::function<void(const MessageRequest&)> onMessage;
};
