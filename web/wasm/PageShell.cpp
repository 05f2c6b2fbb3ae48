/*
 * Implements the page shell over the browser script: each accessor calls a JavaScript function on
 * Module.pricecalcShell through EM_JS. Texts going to the script travel as a pointer plus a byte
 * length. Texts coming back are written by the script into memory it allocates with _malloc;
 * takeText copies them into a std::string and frees the buffer.
 */
#include "PageShell.h"

#include "BoxText.h"
#include "ProgramTexts.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>

namespace {

// Texts from the script come as UTF-8 in the module's heap, freed here.
EM_JS(char*, pageFieldText, (const char* name), {
    const text = Module.pricecalcShell.fieldText(UTF8ToString(name));
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
});

EM_JS(char*, pageFileName, (), {
    const text = Module.pricecalcShell.fileName();
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
});

EM_JS(void, pageSetFieldText, (const char* name, const char* text, int length), {
    Module.pricecalcShell.setFieldText(UTF8ToString(name), UTF8ToString(text, length));
});

EM_JS(void, pageFocusField, (const char* name), { Module.pricecalcShell.focusField(UTF8ToString(name)); });

// The error flag selects the script's 'error' or 'information' box. Caption and button are read up
// to their terminators, the text by its length.
EM_JS(void, pageShowMessage, (int error, const char* caption, const char* text, int textLength, const char* button), {
    Module.pricecalcShell.showMessage(error ? 'error' : 'information', UTF8ToString(caption),
                                      UTF8ToString(text, textLength), UTF8ToString(button));
});

EM_JS(void, pageShowModal, (const char* name), { Module.pricecalcShell.showModal(UTF8ToString(name)); });

EM_JS(void, pageCloseMainWindow, (), { Module.pricecalcShell.closeMainWindow(); });

std::string takeText(char* text)
{
    // The unique_ptr frees the buffer even if building the string throws. The string copies up to
    // the terminator that stringToUTF8 wrote.
    const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    return std::string(text);
}

// Field and dialog names are string views of static tables: zero-terminated.
const char* nameOf(form::Field field) { return form::FieldName(field).data(); }

} // namespace

std::string TPageShell::FieldText(form::Field field) const { return takeText(pageFieldText(nameOf(field))); }

void TPageShell::SetFieldText(form::Field field, std::string_view text)
{
    // A string_view need not be zero-terminated, hence the explicit length instead of a
    // terminator.
    pageSetFieldText(nameOf(field), text.data(), static_cast<int>(text.size()));
}

void TPageShell::FocusField(form::Field field) { pageFocusField(nameOf(field)); }

// The box shows what every shell's box shows of the text.
void TPageShell::ShowMessage(const form::MessageRequest& request)
{
    const std::string shown = form::BoxText(request.text);
    pageShowMessage(request.kind == form::MessageKind::Error, request.caption.c_str(), shown.data(),
                    static_cast<int>(shown.size()), request.button.c_str());
}

void TPageShell::ShowModal(form::Dialog dialog) { pageShowModal(form::DialogName(dialog).data()); }

void TPageShell::CloseMainWindow() { pageCloseMainWindow(); }

// The page's file name takes the executable's place in the title rule.
std::string TPageShell::ApplicationTitle() const { return form::ApplicationTitleFromPath(takeText(pageFileName())); }
