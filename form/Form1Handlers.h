#pragma once
// The calculator window's event handlers, over the accessors of its shell.
#include "Form1Shell.h"
#include "Layout.generated.h"

namespace form {

class TForm1Handlers {
public:
    explicit TForm1Handlers(TForm1Shell& shell) : shell_(shell) {}

    // The first showing: the caret in A, the presets written.
    void FormShow();
    // The key filter of all twelve entries: a character that does not pass
    // becomes 0 and is discarded.
    void Edit4KeyPress(char32_t& key);
    // OK: the twelve entries through the calculation, each computed result
    // written, then the missing-value message or the error box.
    void Button17Click();
    // CE.
    void Button18Click();
    // A menu command, by the number the layout data gives its item: what the
    // table of menu commands says the item does. Any other number does nothing.
    void MenuCommand(int command);
    void N1Click(); // 公式
    void H1Click(); // 关于 of the main menu
    void X1Click(); // 退出 of the main menu
    void N3Click(); // 关于 of the tray menu
    void N4Click(); // 退出 of the tray menu
    // An entry refused part of a paste or a drop: the user is told, by one
    // notice at a time however often entries refuse while it shows.
    void EntryCut(int maxLength);
    // The box of a shell whose boxes do not block has closed.
    void MessageClosed() { cutNoticeShowing_ = false; }

private:
    void perform(layout::MenuAction action);

    TForm1Shell& shell_;
    bool cutNoticeShowing_ = false;
};

} // namespace form
