#pragma once
// The component model: a component has a name, a tag, an owner that frees it, and the list of the
// components it owns in creation order. Published properties are Qt meta-object properties so that
// generic code (translation, enabling, type checks) can reach them by name.
// Owner and visual parent are distinct: controls keep their Qt widget apart from this object.

#include <QObject>
#include <QList>
#include <QString>
#include <QVariant>

class TComponent;

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag {
    csLoading = 0x1,     // properties are being read from the form resource
    csDestroying = 0x2,  // the destructor has started
    csDesigning = 0x4
};

#include "platform/rtl/Exceptions.h"

TESMAR_DECLARE_EXCEPTION(EComponentError, Exception)

class TComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TComponent(TComponent* AOwner = nullptr);
    /// Frees the owned components (last created first) and leaves the owner's list.
    ~TComponent() override;

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const QString& Name() const { return FName; }
    /// Raises EComponentError when a sibling of the same owner already has the name (any case).
    void SetName(const QString& value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    TComponent* Owner() const { return FOwner; }
    /// Owned components in creation order.
    const QList<TComponent*>& Components() const { return FComponents; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* ComponentAt(int index) const { return FComponents.at(index); }
    /// The owned component of that name (case-insensitive), or nullptr.
    TComponent* FindComponent(const QString& name) const;

    /// Moves a component under this owner (removing it from its previous owner).
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    int ComponentState() const { return FComponentState; }
    bool IsLoading() const { return FComponentState & csLoading; }
    bool IsDestroying() const { return FComponentState & csDestroying; }
    /// Marks the start of reading the form resource; Loaded() ends it.
    void BeginLoading() { FComponentState |= csLoading; }
    /// Called after the form resource was read: clears csLoading, then Loaded() on this component
    /// and on every owned one.
    void EndLoading();

    /// Asks to be told (Notification opRemove) when `component` is destroyed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    /// The host platform's class name ("TClientDataSet"); the meta-object's class name.
    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }
    /// True when this object's class is `className` or derives from it.
    bool InheritsFrom(const char* className) const { return inherits(className); }

    /// Published property by name (case-insensitive); an invalid QVariant when there is none.
    QVariant GetPropValue(const QString& name) const;
    /// Sets a published property; false when there is none or it cannot take the value.
    bool SetPropValue(const QString& name, const QVariant& value);
    bool HasProperty(const QString& name) const;

protected:
    virtual void Loaded() {}
    virtual void Notification(TComponent* component, TOperation operation);

private:
    QString FName;
    int FTag = 0;
    TComponent* FOwner = nullptr;
    QList<TComponent*> FComponents;
    QList<TComponent*> FFreeNotifies;
    int FComponentState = 0;
};
