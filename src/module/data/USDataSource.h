#pragma once
// The framework's data source: names the navigator that serves it.

#include "platform/db/TDataSource.h"

#include <QPointer>

class SDataSource : public TDataSource {
    Q_OBJECT
    Q_PROPERTY(TComponent* SNavigator READ SNavigator WRITE SetSNavigator)

public:
    explicit SDataSource(TComponent* AOwner = nullptr) : TDataSource(AOwner) {}

    /// The navigator component; cleared when it is freed.
    TComponent* SNavigator() const { return FSNavigator; }
    void SetSNavigator(TComponent* value) { FSNavigator = value; }
    /// Kept for the forms that call it; required fields are not coloured here.
    void UpdateComponentRequiredColor() {}

private:
    QPointer<TComponent> FSNavigator;
};
