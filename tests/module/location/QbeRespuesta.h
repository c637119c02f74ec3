#pragma once
// The query-by-example dialog answered as a user would. Kept in a unit of its own: the dialog's
// string grid and the data-aware grid cannot share one source file.

#include "platform/ui/TTestUIDriver.h"

namespace location_test {

/// Types `texto` as the criterion of the column whose name ends with `columna`, then accepts.
TTestUIDriver::TModalAnswer CriterioQbe(const QString& columna, const QString& texto);

} // namespace location_test
