#pragma once
// Column titles of the data band that follows it; printed before the band's first row and,
// with ReprintOnNewPage, again at the top of each further page the band runs onto.

#include "platform/report/TfrxBand.h"

class TfrxHeader : public TfrxBand {
    Q_OBJECT
    Q_PROPERTY(bool ReprintOnNewPage READ ReprintOnNewPage WRITE SetReprintOnNewPage)

public:
    explicit TfrxHeader(TComponent* AOwner = nullptr) : TfrxBand(AOwner) {}

    bool ReprintOnNewPage() const { return FReprintOnNewPage; }
    void SetReprintOnNewPage(bool value) { FReprintOnNewPage = value; }

private:
    bool FReprintOnNewPage = false;
};
