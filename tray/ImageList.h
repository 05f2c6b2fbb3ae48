#pragma once
// A component holding a list of 16 x 16 images, named by its source (the
// resource that lists them). Each platform derives the one that holds its
// pictures; the tray icon needs only the count and the icon of an index.
#include "Component.h"
#include "Icon.h"

#include <string>

class TImageList : public TComponent {
public:
    TImageList(TComponent* owner, std::string source, int count)
        : TComponent(owner), source_(std::move(source)), count_(count)
    {
    }

    const std::string& Source() const { return source_; }
    int Count() const { return count_; }
    // The image at index; no icon outside the list.
    TIcon GetIcon(int index) const { return index >= 0 && index < count_ ? TIcon::Image(source_, index) : TIcon{}; }

private:
    std::string source_;
    int count_;
};
