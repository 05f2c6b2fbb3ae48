// Every caption of the calculator window and of both dialogs, laid out at
// 96, 120, 144 and 192 DPI, holds its text in the face actually drawn: the
// text's extent in the control's own font against its client area, which
// WM_GETTEXT cannot show. Run inside a Wine desktop whose font settings the
// caller chooses (tests/windows/e2e_captions.py): a control's font can only
// be measured in its own process.
#include "LaidOutWindow.h"
#include "ProductInfo.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr wchar_t kHostClass[] = L"CaptionsTestHost";

struct Case {
    const layout::Window* window;
    UINT dpi;
};

std::string describe(const ::testing::TestParamInfo<Case>& info)
{
    return Narrow(info.param.window->className) + "At" + std::to_string(info.param.dpi);
}

std::wstring textOf(HWND control)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

class Captions : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite()
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        TLaidOutWindow::RegisterClasses(instance);
        WNDCLASSEXW host{};
        host.cbSize = sizeof host;
        host.lpfnWndProc = DefWindowProcW;
        host.hInstance = instance;
        host.lpszClassName = kHostClass;
        RegisterClassExW(&host);
    }

    void SetUp() override
    {
        host_ = CreateWindowExW(0, kHostClass, L"captions", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host_, nullptr) << "a window on the desktop";
    }
    void TearDown() override { DestroyWindow(host_); }

    HWND host_ = nullptr;
};

TEST_P(Captions, EachHoldsItsTextInTheFaceDrawn)
{
    const layout::Window& data = *GetParam().window;
    TLaidOutWindow layout(data);
    layout.Build(host_);
    // The About labels end with the product's values, as the dialog shows them.
    const std::pair<const char*, std::string> additions[] = {
        {"Label2", PRICECALC_VERSION}, {"Label5", PRICECALC_CONTACT_EMAIL}, {"Label1", PRICECALC_CONTACT_WEBSITE}};
    if (&data == &layout::kaboutfrm)
        for (const auto& [name, value] : additions)
            SetWindowTextW(layout.Control(name), (textOf(layout.Control(name)) + Widen(value)).c_str());
    layout.ApplyDpi(GetParam().dpi);

    int measured = 0;
    for (std::size_t i = 0; i < data.controlCount; ++i) {
        const layout::Control& item = data.controls[i];
        HWND control = layout.Control(item.name);
        if (item.kind != layout::Kind::Label || control == nullptr)
            continue;
        const std::wstring text = textOf(control);
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, face);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        RECT client{};
        GetClientRect(control, &client);
        EXPECT_LE(extent.cx, client.right) << item.name << " " << Narrow(text) << " in " << Narrow(face);
        EXPECT_LE(extent.cy, client.bottom) << item.name << " " << Narrow(text) << " in " << Narrow(face);
        // Never smaller than the design.
        EXPECT_GE(client.right, layout.Scale(item.rect.width)) << item.name;
        EXPECT_GE(client.bottom, layout.Scale(item.rect.height)) << item.name;
        ++measured;
    }
    EXPECT_GT(measured, 2);
}

INSTANTIATE_TEST_SUITE_P(Windows, Captions,
                         ::testing::Values(Case{&layout::kForm1, 96}, Case{&layout::kForm1, 120},
                                           Case{&layout::kForm1, 144}, Case{&layout::kForm1, 192},
                                           Case{&layout::kFormulafrm, 96}, Case{&layout::kFormulafrm, 120},
                                           Case{&layout::kFormulafrm, 144}, Case{&layout::kFormulafrm, 192},
                                           Case{&layout::kaboutfrm, 96}, Case{&layout::kaboutfrm, 120},
                                           Case{&layout::kaboutfrm, 144}, Case{&layout::kaboutfrm, 192}),
                         describe);

} // namespace
