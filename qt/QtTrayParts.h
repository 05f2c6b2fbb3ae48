#pragma once
// The Qt side of the tray component's parts: image lists of pictures from
// the resources, popup menus over QMenu, the timer over QTimer, icons as Qt
// draws them, and the tray icon's layout data read from a resource.
#include "ImageList.h"
#include "PopupMenu.h"
#include "TrayHost.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TTrayIcon;

// A list of 16 x 16 images, the pictures the layout data gives the list of
// that name. Each image's twice as large version (name@2x.png) is drawn
// where a pixel is two or more on the screen.
class TQtImageList : public TImageList {
public:
    TQtImageList(TComponent* owner, const std::string& listName);

    // The image at index as Qt draws it; a null icon outside the list.
    QIcon GetIcon(int index) const;
    QPixmap GetPixmap(int index) const;
};

// The icon as Qt draws it: the application's window icon, or the image of
// the list of that name.
QIcon QtIcon(const TIcon& icon);

class TQtPopupMenu : public TPopupMenu {
public:
    explicit TQtPopupMenu(TComponent* owner);
    ~TQtPopupMenu() override;

    QMenu* menu() const { return menu_.get(); }
    void Popup(int x, int y) override;
    // The menu of a popup menu component that exists; none for any other id.
    static QMenu* Find(TMenuId id);

private:
    std::unique_ptr<QMenu> menu_;
};

class TQtTimer : public TTimer {
public:
    explicit TQtTimer(std::function<void()> onTimer);
    void Start(int milliseconds) override { timer_.start(milliseconds); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

// Applies the layout data held in the resource (or file) at path.
void LoadTrayIconLayoutResource(TTrayIcon& tray, const QString& path);
