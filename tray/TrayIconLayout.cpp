/*
 * Applies a tray icon's layout text to a TTrayIcon, one trimmed "Name = value" line at a time.
 * Blank lines and lines starting with '#' are skipped. Each name is looked up in a property table
 * whose entry parses the value as a boolean, an integer, a TTrayIconMessage name or plain text,
 * then calls the matching setter. Component references are queued and resolved against the tray's
 * owner after the last line, between BeginLoading and Loaded. Every refusal throws EReadError
 * naming the source, the line number and the property.
 */
#include "TrayIconLayout.h"

#include "ImageList.h"
#include "OutOfResources.h"
#include "PopupMenu.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Both name lookups below walk this table linearly; a name or member missing from it yields
// nullopt or an empty view.
constexpr std::array<std::pair<std::string_view, TTrayIconMessage>, 9> kMessageNames{{
    {"imClick", imClick},
    {"imDoubleClick", imDoubleClick},
    {"imMouseDown", imMouseDown},
    {"imMouseUp", imMouseUp},
    {"imLeftClickUp", imLeftClickUp},
    {"imLeftDoubleClick", imLeftDoubleClick},
    {"imRightClickUp", imRightClickUp},
    {"imRightDoubleClick", imRightDoubleClick},
    {"imNone", imNone},
}};

[[noreturn]] void refuse(const std::string& where, const std::string& what)
{
    throw EReadError("Error reading " + where + ": " + what);
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    // For example, "  Hint \r" gives first 2 and last 5, so the length is 4 and the result is
    // "Hint"; text made only of spaces gives an empty view.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// One line being applied: where it stands, for the error text, and its value.
struct LayoutLine {
    std::string where;
    std::string value;

    bool boolean() const
    {
        // The match is exact and case-sensitive, so "true" or "1" is refused.
        if (value == "True")
            return true;
        if (value == "False")
            return false;
        refuse(where, "'" + value + "' is not True or False");
    }

    int integer() const
    {
        int number = 0;
        const char* end = value.data() + value.size();
        // from_chars does not accept a leading '+', so it is stepped over here. An out-of-range
        // number sets an error and is refused. Trailing characters, as in "12px", leave stop short
        // of end and are refused too.
        const char* begin = value.data() + (value.starts_with('+') ? 1 : 0);
        const auto [stop, error] = std::from_chars(begin, end, number);
        if (value.empty() || error != std::errc() || stop != end)
            refuse(where, "'" + value + "' is not an integer");
        return number;
    }

    TTrayIconMessage message() const
    {
        if (const auto member = TrayIconMessageFromName(value))
            return *member;
        refuse(where, "'" + value + "' is not a TTrayIconMessage");
    }
};

// A reference to a component declared later, resolved after every line.
struct PendingReference {
    LayoutLine line;
    std::function<void(TComponent*)> assign;
};

template <class Component>
PendingReference reference(const LayoutLine& line, TTrayIcon& tray, void (TTrayIcon::*setter)(Component*))
{
    // The copy of the line keeps the error text. A null argument from a missing owner or an
    // unknown name fails the dynamic_cast and is refused just like a component of the wrong kind.
    return {line, [&tray, setter, line](TComponent* found) {
                auto* component = dynamic_cast<Component*>(found);
                if (component == nullptr)
                    refuse(line.where, "no component of that kind is named '" + line.value + "'");
                (tray.*setter)(component);
            }};
}

void writeVisible(TTrayIcon& tray, const LayoutLine& line)
{
    try {
        // boolean() runs before the setter, so a bad value still throws EReadError; only
        // EOutOfResources from SetVisible is caught.
        tray.SetVisible(line.boolean());
    } catch (const EOutOfResources& error) {
        // No notification area yet: the program runs on and the icon is
        // added when an area appears.
        std::fprintf(stderr, "%s\n", error.what());
    }
}

using Write = void (*)(TTrayIcon&, const LayoutLine&, std::vector<PendingReference>&);

// The order of this table does not matter: properties are applied in the order of the text's
// lines.
constexpr std::array<std::pair<std::string_view, Write>, 10> kProperties{{
    {"Visible", [](TTrayIcon& t, const LayoutLine& l, auto&) { writeVisible(t, l); }},
    {"Hint", [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetHint(l.value); }},
    {"PopupMenu",
     [](TTrayIcon& t, const LayoutLine& l, auto& pending) {
         // Deferred because the named component may be declared after this line.
         pending.push_back(reference(l, t, &TTrayIcon::SetPopupMenu));
     }},
    {"Hide", [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetHide(l.boolean()); }},
    {"RestoreOn", [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetRestoreOn(l.message()); }},
    {"PopupMenuOn", [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetPopupMenuOn(l.message()); }},
    {"Icons",
     [](TTrayIcon& t, const LayoutLine& l, auto& pending) {
         pending.push_back(reference(l, t, &TTrayIcon::SetIcons));
     }},
    {"IconIndex", [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetIconIndex(l.integer()); }},
    {"AnimateInterval", [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetAnimateInterval(l.integer()); }},
    {"Animate", [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetAnimate(l.boolean()); }},
}};

} // namespace

std::optional<TTrayIconMessage> TrayIconMessageFromName(std::string_view name)
{
    for (const auto& [memberName, member] : kMessageNames)
        if (memberName == name)
            return member;
    return std::nullopt;
}

std::string_view TrayIconMessageName(TTrayIconMessage value)
{
    for (const auto& [memberName, member] : kMessageNames)
        if (member == value)
            return memberName;
    return {};
}

void LoadTrayIconLayout(TTrayIcon& tray, std::string_view text, const std::string& source)
{
    tray.BeginLoading();
    std::vector<PendingReference> pending;
    int number = 0;
    // A final newline ends the loop without an empty extra line, and the '\r' of CRLF text is
    // removed by trimmed.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Blank lines and comment lines are counted too, so the number matches the line in the
        // text.
        ++number;
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.starts_with('#'))
            continue;
        const std::string where = source + " line " + std::to_string(number);
        // Only the first '=' splits the line, so "Hint = a=b" sets the hint to "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            refuse(where, "'" + std::string(line) + "' is not 'Property = value'");
        const std::string_view name = trimmed(line.substr(0, equals));
        const LayoutLine applied{where + " (" + tray.Name + "." + std::string(name) + ")",
                                 std::string(trimmed(line.substr(equals + 1)))};
        const auto property = std::find_if(kProperties.begin(), kProperties.end(),
                                           [name](const auto& entry) { return entry.first == name; });
        if (property == kProperties.end())
            refuse(applied.where, "the component has no property '" + std::string(name) + "'");
        property->second(tray, applied, pending);
    }
    // References are resolved in text order; without an owner, each one is refused.
    const TComponent* owner = tray.Owner();
    for (const PendingReference& later : pending)
        later.assign(owner != nullptr ? owner->FindComponent(later.line.value) : nullptr);
    tray.Loaded();
}
