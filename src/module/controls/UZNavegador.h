#pragma once
// TZNavegador: the record navigator of the suite, with Spanish hints and the module's own button
// pictures ("dbn_" + picture name). The apply-updates and cancel-updates buttons have no picture.

#include "platform/dbctrls/TDBNavigator.h"

class TZNavegador : public TDBNavigator {
    Q_OBJECT

public:
    explicit TZNavegador(TComponent* AOwner = nullptr);
};
