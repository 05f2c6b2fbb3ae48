#pragma once
// A popup menu as a component of its window.
#include "Component.h"

#include <QMenu>
#include <QPoint>

#include <memory>

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner) : TComponent(owner), menu_(std::make_unique<QMenu>()) {}

    QMenu* menu() const { return menu_.get(); }
    // Opens the menu at a point in screen coordinates.
    virtual void Popup(int x, int y) { menu_->popup(QPoint(x, y)); }

private:
    std::unique_ptr<QMenu> menu_;
};
