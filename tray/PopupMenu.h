#pragma once
// A popup menu as a component of its window; each platform derives the one
// that holds its menu. The id names the menu to a notification area that
// draws it itself.
#include "Component.h"
#include "NotificationArea.h"

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);

    TMenuId MenuId() const { return id_; }
    // Opens the menu at a point in screen coordinates.
    virtual void Popup(int x, int y) = 0;

private:
    TMenuId id_;
};
