/*
 * Keeps the ownership tree, the destruction notices and the by-name property access of components.
 * An owner's list and each child's FOwner are changed together by InsertComponent and
 * RemoveComponent, which also call the owner's Notification. FreeNotification links two components
 * outside that tree, and the destructor undoes both kinds of link. Property access goes through
 * findProperty and the Qt meta-object.
 */
#include "platform/rtl/TComponent.h"

#include <QMetaProperty>

TComponent::TComponent(TComponent* AOwner) {
    // The owner's Notification runs here, before any derived constructor body, so it sees a bare
    // TComponent that has no name yet.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    FComponentState |= csDestroying;
    // Tell the watchers first, so none keeps a dangling pointer while the owned ones go.
    const auto watchers = FFreeNotifies;
    FFreeNotifies.clear();
    for (TComponent* watcher : watchers) {
        // Drops the watcher's link back first, so that its own destructor will not call into this
        // object later.
        watcher->FFreeNotifies.removeAll(this);
        watcher->Notification(this, TOperation::opRemove);
    }
    while (!FComponents.isEmpty()) {
        TComponent* last = FComponents.takeLast();
        // The child is already off the list; clearing its owner keeps its destructor from calling
        // RemoveComponent on this object. No opRemove is therefore sent to this owner for it.
        last->FOwner = nullptr;
        delete last;
    }
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const QString& value) {
    if (value == FName) return;
    if (FOwner && !value.isEmpty()) {
        TComponent* other = FOwner->FindComponent(value);
        // The test against this lets a component change just the case of its own name.
        if (other && other != this)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(value));
    }
    FName = value;
}

TComponent* TComponent::FindComponent(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (TComponent* c : FComponents)
        if (c->FName.compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (component->FOwner == this) return;
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    component->FOwner = this;
    FComponents.append(component);
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (component->FOwner != this) return;
    // Sent before unlinking, so the handler still finds the component in the list with its owner
    // set.
    Notification(component, TOperation::opRemove);
    FComponents.removeOne(component);
    component->FOwner = nullptr;
}

void TComponent::EndLoading() {
    FComponentState &= ~csLoading;
    Loaded();
    // Owners finish before the components they own. A child not marked as loading is skipped
    // together with everything below it.
    for (TComponent* c : FComponents)
        if (c->IsLoading()) c->EndLoading();
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (!FFreeNotifies.contains(component)) FFreeNotifies.append(component);
    // The link is kept on both sides, so whichever object dies first is removed from the other's
    // list; either one is told of the other's end.
    if (!component->FFreeNotifies.contains(this)) component->FFreeNotifies.append(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    FFreeNotifies.removeAll(component);
    component->FFreeNotifies.removeAll(this);
}

void TComponent::Notification(TComponent*, TOperation) {}

static int findProperty(const QMetaObject* meta, const QString& name) {
    // The index covers inherited properties too, base classes first, so the first match in any
    // case wins.
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (name.compare(QLatin1String(meta->property(i).name()), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool TComponent::HasProperty(const QString& name) const { return findProperty(metaObject(), name) >= 0; }

QVariant TComponent::GetPropValue(const QString& name) const {
    const int index = findProperty(metaObject(), name);
    return index < 0 ? QVariant() : metaObject()->property(index).read(this);
}

bool TComponent::SetPropValue(const QString& name, const QVariant& value) {
    const int index = findProperty(metaObject(), name);
    return index >= 0 && metaObject()->property(index).write(this, value);
}
