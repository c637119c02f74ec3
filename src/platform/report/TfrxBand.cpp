/*
 * Keeps the link to the child band as a name, resolved on the band's page at each call.
 */
#include "platform/report/TfrxBand.h"

#include "platform/report/TfrxReportPage.h"

void TfrxBand::SetChild(TfrxBand* child) {
    FChildName = child ? child->Name() : QString();
}

TfrxBand* TfrxBand::Child() const {
    if (FChildName.isEmpty() || !Page()) return nullptr;
    return qobject_cast<TfrxBand*>(Page()->FindComponent(FChildName));
}
