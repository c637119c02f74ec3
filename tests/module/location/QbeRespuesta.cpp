/*
 * Builds the scripted answer to the query-by-example dialog: it looks in grid column 3 for the
 * wanted name, writes the criterion in column 1 of that row and presses accept.
 */
#include "QbeRespuesta.h"

#include "module/qbe/UGNDLG.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStringGrid.h"

#include <gtest/gtest.h>

namespace location_test {

TTestUIDriver::TModalAnswer CriterioQbe(const QString& columna, const QString& texto) {
    // Captured by value because the answer runs after CriterioQbe has returned.
    return [columna, texto](TCustomForm& f) {
        auto& d = static_cast<TZQBE&>(f);
        int fila = -1;
        for (int r = 1; r < d.StringGrid1->RowCount(); ++r)
            if (d.StringGrid1->Cells(3, r).endsWith(columna)) fila = r;
        EXPECT_GT(fila, 0) << columna.toStdString();
        if (fila < 0) return int(mrCancel);
        d.StringGrid1->SetCells(1, fila, texto);
        d.SpdBttnAceptar->Click();
        return int(mrNone);
    };
}

} // namespace location_test
