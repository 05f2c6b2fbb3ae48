/*
 * Decodes each named image list's pictures from the resources on first request and keeps them for
 * the process, so the image list component and QtIcon share one decoding. Popup menus register
 * their QMenu under their menu id while they live, which lets Find map an id back to a menu. The
 * timer forwards QTimer's timeout to a callback, and the layout loader reads a resource's text and
 * hands it to the shared layout parser.
 */
#include "QtTrayParts.h"

#include "Layout.generated.h"
#include "PngPicture.h"
#include "TrayIconLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVector>

#include <map>

namespace {

// Kept index for index: images[i] is the plain picture, and icons[i] is the same picture with its
// @2x version added.
struct Pictures {
    QVector<QPixmap> images;
    QVector<QIcon> icons;
};

// Each list's pictures are decoded once, by whichever asks first: the
// component or the notification area drawing one of its images.
const Pictures& picturesOf(const std::string& listName)
{
    static std::map<std::string, Pictures> lists;
    const auto found = lists.find(listName);
    if (found != lists.end())
        return found->second;
    // The entry is made before the search, so a name that no list has is cached as an empty list
    // of count zero; std::map keeps this reference valid across later insertions.
    Pictures& pictures = lists[listName];
    for (const layout::ImageList& list : layout::kImageLists) {
        if (list.name != listName)
            continue;
        for (std::size_t i = 0; i < list.count; ++i) {
            const QString resource = QStringLiteral(":/") + QString::fromUtf8(list.files[i].data(),
                                                                              static_cast<qsizetype>(list.files[i].size()));
            pictures.images.append(LoadPngPicture(resource));
            QIcon icon(pictures.images.back());
            const QFileInfo info(resource);
            // Qt reads an @2x file as two device pixels to a pixel; the icon
            // wants its pixel size, to pick it where 32 device pixels are asked.
            QPixmap pixmap = LoadPngPicture(info.path() + QLatin1Char('/') + info.completeBaseName()
                                            + QStringLiteral("@2x.") + info.suffix());
            pixmap.setDevicePixelRatio(1);
            icon.addPixmap(pixmap);
            pictures.icons.append(icon);
        }
    }
    return pictures;
}

// A function-local static, so popup menus made during start-up find the map already built.
std::map<TMenuId, QMenu*>& menus()
{
    static std::map<TMenuId, QMenu*> all;
    return all;
}

} // namespace

TQtImageList::TQtImageList(TComponent* owner, const std::string& listName)
    : TImageList(owner, listName, static_cast<int>(picturesOf(listName).images.size()))
{
}

QIcon TQtImageList::GetIcon(int index) const { return QtIcon(TImageList::GetIcon(index)); }

QPixmap TQtImageList::GetPixmap(int index) const
{
    const Pictures& pictures = picturesOf(Source());
    return index >= 0 && index < pictures.images.size() ? pictures.images[index] : QPixmap();
}

QIcon QtIcon(const TIcon& icon)
{
    switch (icon.kind) {
    case TIcon::Kind::Application: return QGuiApplication::windowIcon();
    case TIcon::Kind::Image: {
        const Pictures& pictures = picturesOf(icon.imageList);
        return icon.index >= 0 && icon.index < pictures.icons.size() ? pictures.icons[icon.index] : QIcon();
    }
    case TIcon::Kind::None: break;
    }
    return QIcon();
}

TQtPopupMenu::TQtPopupMenu(TComponent* owner) : TPopupMenu(owner), menu_(std::make_unique<QMenu>())
{
    menus()[MenuId()] = menu_.get();
}

// Erased along with the menu, so Find answers null for an id whose component is gone.
TQtPopupMenu::~TQtPopupMenu() { menus().erase(MenuId()); }

void TQtPopupMenu::Popup(int x, int y) { menu_->popup(QPoint(x, y)); }

QMenu* TQtPopupMenu::Find(TMenuId id)
{
    const auto found = menus().find(id);
    return found != menus().end() ? found->second : nullptr;
}

TQtTimer::TQtTimer(std::function<void()> onTimer)
{
    QObject::connect(&timer_, &QTimer::timeout, std::move(onTimer));
}

void LoadTrayIconLayoutResource(TTrayIcon& tray, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EReadError("Error reading " + path.toStdString() + ": " + file.errorString().toStdString());
    LoadTrayIconLayout(tray, file.readAll().toStdString(), path.toStdString());
}
