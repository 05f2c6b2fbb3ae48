// pricecalc's program block on Windows.
#include "windows/shell/Application.h"
#include "Exceptions.h"
#include "windows/shell/InfoDialog.h"
#include "LaidOutWindow.h"
#include "Layout.generated.h"
#include "MessageBoxes.h"
#include "ProductInfo.h"
#include "ProgramTexts.h"
#include "ResourceIds.h"
#include "Text.h"
#include "TrayArea.h"
#include "windows/shell/Unit1.h"

#include <commctrl.h>

#include <memory>

namespace {

// The About dialog's version and the maker's contact values come from the
// build settings; the layout data says which label ends with which.
std::wstring aboutAdditions(std::string_view label)
{
    for (const layout::AboutValue& row : layout::kAboutValues) {
        if (row.label != label)
            continue;
        switch (row.value) {
        case layout::BuildValue::version:
            return Widen(PRICECALC_VERSION);
        case layout::BuildValue::email:
            return Widen(PRICECALC_CONTACT_EMAIL);
        case layout::BuildValue::website:
            return Widen(PRICECALC_CONTACT_WEBSITE);
        }
    }
    return {};
}

std::wstring noAdditions(std::string_view) { return {}; }

// The raising code's address relative to its module, as a debugger reads it.
std::uintptr_t moduleRelativeAddress(const std::exception& error)
{
    const auto* exception = dynamic_cast<const calc::Exception*>(&error);
    if (exception == nullptr || exception->address() == nullptr)
        return 0;
    auto address = reinterpret_cast<std::uintptr_t>(exception->address());
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(exception->address()), &module))
        address -= reinterpret_cast<std::uintptr_t>(module);
    return address;
}

void showFatalStartupError(const std::exception& error)
{
    const auto* exception = dynamic_cast<const calc::Exception*>(&error);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring module = path;
    module = module.substr(module.find_last_of(L"\\/") + 1);
    const std::string text = form::FatalStartupText(
        exception != nullptr ? exception->className() : "Exception", Narrow(module), moduleRelativeAddress(error),
        exception != nullptr ? exception->message() : std::string(error.what()));
    ShowMessageBox(nullptr, form::FatalStartupRequest(text));
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // Held while the program runs, released by the system at its end: the
    // setup program and the uninstaller ask for it to be closed first.
    CreateMutexW(nullptr, FALSE, PRICECALC_RUNNING_MUTEX);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    std::unique_ptr<TApplication> application;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TInfoDialog> aboutfrm, formulafrm;
    try {
        application = std::make_unique<TApplication>(instance);
        TLaidOutWindow::RegisterClasses(instance);
        TForm1::RegisterClass(instance);
        TInfoDialog::RegisterClasses(instance);
        TWin32MessageWindow::RegisterClass(instance);
        form1 = std::make_unique<TForm1>();
        aboutfrm = std::make_unique<TInfoDialog>(layout::kaboutfrm, form1->Handle(), aboutAdditions);
        formulafrm = std::make_unique<TInfoDialog>(layout::kFormulafrm, form1->Handle(), noAdditions);
        form1->SetDialogs(formulafrm.get(), aboutfrm.get());
        // The dialogs are made at their first showing; the About values
        // they read are checked now, a broken table being a fault at start.
        aboutAdditions({});
    } catch (const std::exception& error) {
        showFatalStartupError(error);
        return 1;
    }
    const int code = application->Run([&] { form1->FormShow(); });
    formulafrm.reset();
    aboutfrm.reset();
    form1.reset();
    return code;
}
