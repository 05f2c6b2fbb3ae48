#pragma once
// What the calculator window's handlers need of the platform that shows the
// window. Each shell implements these few accessors over its own controls;
// the handlers themselves are written once, in TForm1Handlers.
#include "Fields.h"
#include "MessageRequest.h"
#include "NumberFormatSettings.h"

#include <string>
#include <string_view>

namespace form {

class TForm1Shell {
public:
    // A field's text, UTF-8, exactly as the control holds it.
    virtual std::string FieldText(Field field) const = 0;
    virtual void SetFieldText(Field field, std::string_view text) = 0;
    virtual void FocusField(Field field) = 0;

    // Shows the box modally; a shell whose boxes cannot block may return
    // at once, since no handler does anything after its message. Such a
    // shell answers false below and calls TForm1Handlers::MessageClosed
    // when its box closes.
    virtual void ShowMessage(const MessageRequest& request) = 0;
    virtual bool MessagesBlock() const { return true; }
    virtual void ShowModal(Dialog dialog) = 0;
    // Closing the main window ends the program.
    virtual void CloseMainWindow() = 0;

    virtual std::string ApplicationTitle() const = 0;
    // The regional settings as the shell last read them.
    virtual calc::NumberFormatSettings NumberFormat() const = 0;

protected:
    ~TForm1Shell() = default;
};

} // namespace form
