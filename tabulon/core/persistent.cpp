/*
 * Carries out the base class's refusal to copy and the ownership bookkeeping: a component adds
 * itself to its owner's list when built, and when destroyed it first destroys its own children and
 * then removes itself from its owner.
 */
#include "tabulon/core/persistent.h"

#include <algorithm>

void TPersistent::Assign(const TPersistent* Source) { AssignError(Source); }

void TPersistent::AssignError(const TPersistent* Source) const {
  const std::string source = Source ? Source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + source + " to a " + ClassName() + ".");
}

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Children unregister themselves from FComponents while being destroyed.
  while (!FComponents.empty()) {
    // Each child's destructor calls RemoveComponent on this component, so every pass shortens
    // FComponents by one and the loop ends.
    std::unique_ptr<TComponent> child(FComponents.back());
    child.reset();
  }
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) return nullptr;
  return FComponents[static_cast<size_t>(Index)];
}

void TComponent::InsertComponent(TComponent* Child) { FComponents.push_back(Child); }

void TComponent::RemoveComponent(TComponent* Child) {
  // Removes every entry equal to Child; a pointer not in the list leaves it unchanged.
  std::erase(FComponents, Child);
}
