#pragma once
// A small component base: an owner that destroys what it owns, a name, the
// loading state that layout data sets, Loaded once the data is applied, and
// removal notices to the components of the same owner. There is no form
// designer, so no component ever runs in a designing state. Names are ASCII
// and found without regard to case.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : std::uint8_t {
    csLoading = 1 << 0,
};

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(std::string_view name) const;

    std::string Name;
    std::uint8_t ComponentState = 0;

    // Layout data sets the loading flag before it applies its values...
    void BeginLoading() { ComponentState |= csLoading; }
    // ...and calls Loaded once every value and reference is in place.
    virtual void Loaded();
    // Told of every component that the owner gains or loses.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};
