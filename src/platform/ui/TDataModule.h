#pragma once
// A data module: a non-visual container of components with OnCreate and OnDestroy, created and
// freed as forms are (CreateForm<T>, Free).

#include "platform/rtl/TComponent.h"
#include "platform/ui/UITypes.h"

class TDataModule : public TComponent {
    Q_OBJECT

public:
    explicit TDataModule(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    ~TDataModule() override;

    /// Ends construction: finishes loading and runs OnCreate (its failures go to the
    /// application's handler). Runs once.
    void AfterConstruction();
    /// Runs OnDestroy once.
    void BeforeDestruction();
    /// Runs OnDestroy, then frees the module (OnDestroy still sees the derived members).
    void Free();

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

private:
    bool FCreated = false;
    bool FDestroyRun = false;
};
