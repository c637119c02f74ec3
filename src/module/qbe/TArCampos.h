#pragma once
// One searchable field of query by example: the column used in SQL, its label, its type letter
// ("S" text, "M" memo, "D" date, "I" everything else) and the criterion last typed for it.

#include <QList>
#include <QString>

struct TArCampos {
    QString lStNombCampo;
    QString lStDescCampo;
    QString lStTipoCampo;
    QString lStValoCampo;
};

using TArCamposList = QList<TArCampos>;
