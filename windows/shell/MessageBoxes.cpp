/*
 * Shows a message box through MessageBoxW and renames its OK button to the request's text. A
 * thread-local CBT hook is set just before the call and removed right after it, and a thread-local
 * text pointer is shared with the hook procedure.
 */
#include "MessageBoxes.h"

#include "BoxText.h"
#include "Text.h"

#include <string>

namespace {

// MessageBoxW labels its button in the system's language; the CBT hook
// renames it as the box is activated, before it is first painted.
thread_local const std::wstring* buttonText = nullptr;
thread_local HHOOK hook = nullptr;

LRESULT CALLBACK renameButton(int code, WPARAM wParam, LPARAM lParam)
{
    // The pointer is cleared after the first rename, so later activations on this thread pass
    // through untouched.
    if (code == HCBT_ACTIVATE && buttonText != nullptr) {
        auto box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        // Only a window of the system dialog class, as MessageBoxW's box is, gets its button
        // renamed.
        if (std::wstring(className) == L"#32770") {
            SetDlgItemTextW(box, IDOK, buttonText->c_str());
            buttonText = nullptr;
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

} // namespace

void ShowMessageBox(HWND owner, const form::MessageRequest& request)
{
    const std::wstring caption = Widen(request.caption), text = Widen(form::BoxText(request.text)),
                       button = Widen(request.button);
    const UINT icon = request.kind == form::MessageKind::Error ? MB_ICONERROR : MB_ICONINFORMATION;
    // The button string lives on this stack frame until MessageBoxW returns, so the pointer is
    // valid only during the call and is cleared below.
    buttonText = &button;
    hook = SetWindowsHookExW(WH_CBT, renameButton, nullptr, GetCurrentThreadId());
    // With no owner, MB_TASKMODAL disables the thread's top-level windows instead.
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | icon | (owner == nullptr ? MB_TASKMODAL : 0));
    if (hook != nullptr)
        UnhookWindowsHookEx(hook);
    hook = nullptr;
    buttonText = nullptr;
}
