#pragma once
// The calculator window of the page as the shared handlers see it: each
// accessor calls the page's script, which holds the fields and dialogs.
#include "Form1Shell.h"

class TPageShell : public form::TForm1Shell {
public:
    std::string FieldText(form::Field field) const override;
    void SetFieldText(form::Field field, std::string_view text) override;
    void FocusField(form::Field field) override;
    void ShowMessage(const form::MessageRequest& request) override;
    // The page's box does not block its script: it says when it closes.
    bool MessagesBlock() const override { return false; }
    void ShowModal(form::Dialog dialog) override;
    void CloseMainWindow() override;
    std::string ApplicationTitle() const override;
    calc::NumberFormatSettings NumberFormat() const override { return settings; }

    // The browser locale's separators, as the page last handed them over.
    calc::NumberFormatSettings settings;
};
