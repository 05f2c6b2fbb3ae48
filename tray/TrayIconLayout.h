#pragma once
// The layout data of a tray icon: one property a line, "Name = value", in
// the order the component applies them. References to other components of
// the owner are resolved once every line is applied, then Loaded runs.
// Anything the reader does not know is refused: the data is the program's
// own, so a fault in it is a fault of the program.
#include "Exceptions.h"
#include "TrayIcon.h"

#include <QString>

#include <optional>
#include <string_view>

class EReadError : public calc::Exception {
public:
    using calc::Exception::Exception;
    const char* className() const override { return "EReadError"; }
};

// The member of TTrayIconMessage with that name, and the name of a member.
std::optional<TTrayIconMessage> TrayIconMessageFromName(std::string_view name);
std::string_view TrayIconMessageName(TTrayIconMessage value);

// Applies the layout held in the file or resource at path to tray, whose
// owner holds the components the layout names. Throws EReadError for a file
// that cannot be read, an unknown property, a value of the wrong kind and a
// name that no component of the owner carries.
void LoadTrayIconLayout(TTrayIcon& tray, const QString& path);
