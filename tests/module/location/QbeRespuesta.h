#pragma once
// The query-by-example dialog answered as a user would.

#include "platform/ui/TTestUIDriver.h"

namespace location_test {

/// Types `texto` as the criterion of the column whose name ends with `columna`, then accepts.
TTestUIDriver::TModalAnswer CriterioQbe(const QString& columna, const QString& texto);

} // namespace location_test
