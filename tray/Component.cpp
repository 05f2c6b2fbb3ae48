/*
 * Keeps an owner tree of components. Constructing a component with an owner appends it to the
 * owner's list and sends the owner an insert notice. Destroying it first deletes what it owns,
 * then takes it off its owner's list and sends a remove notice. An owner passes each notice on to
 * the components it owns, except the one the notice is about.
 */
#include "Component.h"

#include <algorithm>
#include <cctype>

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so std::equal never reads past b; each byte is lowered with
    // std::tolower, so only ASCII letters match across case.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_) {
        owner_->components_.push_back(this);
        owner_->Notification(this, opInsert);
    }
}

TComponent::~TComponent()
{
    // The owned components go first, the last created first.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // Clearing the back-pointer first means the owned component's destructor neither searches
        // this list nor notifies this owner while it is being torn down.
        last->owner_ = nullptr;
        delete last;
    }
    if (owner_) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        owner_->Notification(this, opRemove);
    }
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    for (TComponent* component : components_)
        if (sameName(component->Name, name))
            return component;
    return nullptr;
}

void TComponent::Loaded() { ComponentState &= static_cast<std::uint8_t>(~csLoading); }

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // The owner passes every notice on to all it owns.
    for (TComponent* owned : std::vector<TComponent*>(components_))
        if (owned != component)
            owned->Notification(component, operation);
}
