#pragma once
// Starts a group of rows of the data band below it: printed whenever the value of Condition (an
// expression such as Ds."FIELD") changes. Nested group headers stack above the data band,
// outermost first.

#include "platform/report/TfrxBand.h"

class TfrxGroupHeader : public TfrxBand {
    Q_OBJECT
    Q_PROPERTY(QString Condition READ Condition WRITE SetCondition)
    Q_PROPERTY(bool ReprintOnNewPage READ ReprintOnNewPage WRITE SetReprintOnNewPage)

public:
    explicit TfrxGroupHeader(TComponent* AOwner = nullptr) : TfrxBand(AOwner) {}

    const QString& Condition() const { return FCondition; }
    void SetCondition(const QString& value) { FCondition = value; }
    bool ReprintOnNewPage() const { return FReprintOnNewPage; }
    void SetReprintOnNewPage(bool value) { FReprintOnNewPage = value; }

private:
    QString FCondition;
    bool FReprintOnNewPage = false;
};
