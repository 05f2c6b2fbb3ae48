/*
 * A test double for the form's shell. Field texts live in an array indexed by Field. Every field
 * change, focus, message, modal dialog and close is appended to calls as a short string, so a test
 * can compare the exact order of what a handler did. Each message request is also kept whole in
 * messages. settings, title and blocking are handed back as the test sets them. whileShowing lets
 * a test run other code from inside ShowMessage.
 */
#pragma once
// A shell that holds the fields' texts and records, in order, every call the
// handlers make of it.
#include "Form1Shell.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class RecordingShell : public form::TForm1Shell {
public:
    std::array<std::string, form::kFieldCount> texts;
    std::vector<std::string> calls;
    std::vector<form::MessageRequest> messages;
    calc::NumberFormatSettings settings;
    std::string title = "Pricecalc";
    bool blocking = true;
    // Runs inside ShowMessage, as a box's own message loop runs other handlers.
    std::function<void()> whileShowing;

    // A writable slot, used by tests to preset a field and by SetFieldText to store it; FieldText
    // returns a copy.
    std::string& text(form::Field field) { return texts[static_cast<std::size_t>(field)]; }

    std::string FieldText(form::Field field) const override { return texts[static_cast<std::size_t>(field)]; }
    void SetFieldText(form::Field field, std::string_view value) override
    {
        // Recorded as "set Name=value" before the text is stored.
        calls.push_back("set " + std::string(form::FieldName(field)) + "=" + std::string(value));
        text(field) = value;
    }
    void FocusField(form::Field field) override { calls.push_back("focus " + std::string(form::FieldName(field))); }
    void ShowMessage(const form::MessageRequest& request) override
    {
        calls.push_back("message");
        messages.push_back(request);
        // Runs after "message" is recorded, so any calls it makes appear after it in calls.
        if (whileShowing)
            whileShowing();
    }
    bool MessagesBlock() const override { return blocking; }
    void ShowModal(form::Dialog dialog) override { calls.push_back("modal " + std::string(form::DialogName(dialog))); }
    void CloseMainWindow() override { calls.push_back("close"); }
    std::string ApplicationTitle() const override { return title; }
    calc::NumberFormatSettings NumberFormat() const override { return settings; }
};
