#include "TrayIconLayout.h"

#include "ImageList.h"
#include "OutOfResources.h"
#include "PopupMenu.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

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

[[noreturn]] void refuse(const QString& where, const QString& what)
{
    throw EReadError(QStringLiteral("Error reading %1: %2").arg(where, what).toStdString());
}

// One line being applied: where it stands, for the error text, and its value.
struct LayoutLine {
    QString where;
    QString value;

    bool boolean() const
    {
        if (value == QLatin1String("True"))
            return true;
        if (value == QLatin1String("False"))
            return false;
        refuse(where, QStringLiteral("'%1' is not True or False").arg(value));
    }

    int integer() const
    {
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok)
            refuse(where, QStringLiteral("'%1' is not an integer").arg(value));
        return number;
    }

    TTrayIconMessage message() const
    {
        if (const auto member = TrayIconMessageFromName(value.toStdString()))
            return *member;
        refuse(where, QStringLiteral("'%1' is not a TTrayIconMessage").arg(value));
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
    return {line, [&tray, setter, line](TComponent* found) {
                auto* component = dynamic_cast<Component*>(found);
                if (component == nullptr)
                    refuse(line.where, QStringLiteral("no component of that kind is named '%1'").arg(line.value));
                (tray.*setter)(component);
            }};
}

void writeVisible(TTrayIcon& tray, const LayoutLine& line)
{
    try {
        tray.SetVisible(line.boolean());
    } catch (const EOutOfResources& error) {
        // No notification area yet: the program runs on and the icon is
        // added when an area appears.
        std::fprintf(stderr, "%s\n", error.what());
    }
}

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

void LoadTrayIconLayout(TTrayIcon& tray, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        refuse(path, file.errorString());

    using Write = std::function<void(TTrayIcon&, const LayoutLine&, std::vector<PendingReference>&)>;
    const std::array<std::pair<QLatin1String, Write>, 10> properties{{
        {QLatin1String("Visible"), [](TTrayIcon& t, const LayoutLine& l, auto&) { writeVisible(t, l); }},
        {QLatin1String("Hint"), [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetHint(l.value); }},
        {QLatin1String("PopupMenu"),
         [](TTrayIcon& t, const LayoutLine& l, auto& pending) {
             pending.push_back(reference(l, t, &TTrayIcon::SetPopupMenu));
         }},
        {QLatin1String("Hide"), [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetHide(l.boolean()); }},
        {QLatin1String("RestoreOn"), [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetRestoreOn(l.message()); }},
        {QLatin1String("PopupMenuOn"),
         [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetPopupMenuOn(l.message()); }},
        {QLatin1String("Icons"),
         [](TTrayIcon& t, const LayoutLine& l, auto& pending) {
             pending.push_back(reference(l, t, &TTrayIcon::SetIcons));
         }},
        {QLatin1String("IconIndex"), [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetIconIndex(l.integer()); }},
        {QLatin1String("AnimateInterval"),
         [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetAnimateInterval(l.integer()); }},
        {QLatin1String("Animate"), [](TTrayIcon& t, const LayoutLine& l, auto&) { t.SetAnimate(l.boolean()); }},
    }};

    tray.BeginLoading();
    std::vector<PendingReference> pending;
    int number = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        ++number;
        const QString text = QString::fromUtf8(raw).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const QString where = QStringLiteral("%1 line %2").arg(path).arg(number);
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals < 0)
            refuse(where, QStringLiteral("'%1' is not 'Property = value'").arg(text));
        const QString name = text.left(equals).trimmed();
        const LayoutLine line{where + QStringLiteral(" (%1.%2)").arg(tray.Name, name), text.mid(equals + 1).trimmed()};
        const auto property = std::find_if(properties.begin(), properties.end(),
                                           [&name](const auto& entry) { return entry.first == name; });
        if (property == properties.end())
            refuse(line.where, QStringLiteral("the component has no property '%1'").arg(name));
        property->second(tray, line, pending);
    }
    const TComponent* owner = tray.Owner();
    for (const PendingReference& later : pending)
        later.assign(owner != nullptr ? owner->FindComponent(later.line.value) : nullptr);
    tray.Loaded();
}
