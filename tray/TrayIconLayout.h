#pragma once
// The layout data of a tray icon: one property a line, "Name = value", in
// the order the component applies them. References to other components of
// the owner are resolved once every line is applied, then Loaded runs.
// Anything the reader does not know is refused: the data is the program's
// own, so a fault in it is a fault of the program.
#include "Exception.h"
#include "TrayIcon.h"

#include <optional>
#include <string>
#include <string_view>

class EReadError : public calc::Exception {
public:
    using calc::Exception::Exception;
    const char* className() const override { return "EReadError"; }
};

// The member of TTrayIconMessage with that name, and the name of a member.
std::optional<TTrayIconMessage> TrayIconMessageFromName(std::string_view name);
std::string_view TrayIconMessageName(TTrayIconMessage value);

// Applies the layout text (UTF-8) to tray, whose owner holds the components
// the layout names; source names the text in error messages. Throws
// EReadError for an unknown property, a value of the wrong kind and a name
// that no component of the owner carries.
void LoadTrayIconLayout(TTrayIcon& tray, std::string_view text, const std::string& source);
// The same for the layout in a file; a file that cannot be read is refused too.
void LoadTrayIconLayoutFile(TTrayIcon& tray, const std::string& path);
