/*
 * Runs a module's create and destroy events at most once each; both flags are set before the
 * handler starts, so a nested call returns at once.
 */
#include "platform/ui/TDataModule.h"

#include "platform/ui/TApplication.h"

TDataModule::~TDataModule() {
    BeforeDestruction();
}

void TDataModule::AfterConstruction() {
    if (FCreated) return;
    FCreated = true;
    if (IsLoading()) EndLoading();
    if (OnCreate) Application->Protect(this, [this] { OnCreate(this); });
}

void TDataModule::BeforeDestruction() {
    if (FDestroyRun) return;
    FDestroyRun = true;
    if (OnDestroy) Application->Protect(this, [this] { OnDestroy(this); });
}

void TDataModule::Free() {
    BeforeDestruction();
    delete this;
}
