#include "TFrmManRepo.h"

#include "suite/ZelError/ZelSupport.h"

#include "platform/ui/TButtonRow.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TStringGrid.h"

TFrmManRepo::TFrmManRepo(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmManRepo"));
    SetCaption(QStringLiteral("Administrador de Reportes"));
    SetClientWidth(620);
    SetClientHeight(340);
    // Sizeable, so that many reports and long names show; never smaller than drawn.
    SetBorderStyle(bsSizeable);
    SetBorderIcons(biSystemMenu | biMaximize);
    SetMinSize(QSize(Width(), Height()));
    SetPosition(poScreenCenter);

    LblPrograma = new TLabel(this);
    LblPrograma->SetName(QStringLiteral("LblPrograma"));
    LblPrograma->SetParent(this);
    LblPrograma->SetBounds(12, 10, 596, 20);
    LblPrograma->Font()->SetStyle(fsBold);

    GrdReportes = new TStringGrid(this);
    GrdReportes->SetName(QStringLiteral("GrdReportes"));
    GrdReportes->SetParent(this);
    GrdReportes->SetBounds(12, 36, 596, 250);
    GrdReportes->SetFixedCols(0);
    GrdReportes->SetFixedRows(1);
    GrdReportes->SetColCount(5);
    GrdReportes->SetRowCount(1);
    GrdReportes->SetDefaultColWidth(116);
    const QStringList titles = {QStringLiteral("Número"), QStringLiteral("Nombre"),
                                QStringLiteral("Plantilla"), QStringLiteral("Usuario"),
                                QStringLiteral("Fecha")};
    const int widths[] = {60, 170, 150, 70, 135};
    for (int col = 0; col < titles.size(); ++col) {
        GrdReportes->SetCells(col, 0, titles[col]);
        GrdReportes->SetColWidths(col, widths[col]);
    }

    LblVacio = new TLabel(this);
    LblVacio->SetName(QStringLiteral("LblVacio"));
    LblVacio->SetParent(this);
    LblVacio->SetBounds(12, 296, 440, 20);
    LblVacio->SetCaption(QStringLiteral("No hay reportes guardados para este programa."));
    LblVacio->SetVisible(false);

    BtnCerrar = TButtonRow(this, this, 508, 300, 100, 28).Close(QStringLiteral("BtnCerrar"));

    // The list takes what the window grows; the name column takes the width.
    LblPrograma->SetAnchors(akLeft | akTop | akRight);
    GrdReportes->SetAnchors(akLeft | akTop | akRight | akBottom);
    GrdReportes->SetStretchCol(1);
    LblVacio->SetAnchors(akLeft | akBottom);
    BtnCerrar->SetAnchors(akRight | akBottom);
}

void TFrmManRepo::MostrarReportes(const QString& program, const TDataPacketData& reports) {
    LblPrograma->SetCaption(QStringLiteral("Reportes del programa ") + program);
    GrdReportes->SetRowCount(1 + qMax(1, int(reports.Rows.size())));
    const QStringList columns = {QStringLiteral("RMT_DREP"), QStringLiteral("NOM_DREP"),
                                 QStringLiteral("RUT_DREP"), QStringLiteral("ACT_USUA"),
                                 QStringLiteral("ACT_HORA")};
    for (int col = 0; col < columns.size(); ++col) {
        const int index = ZelFieldIndex(reports, columns[col]);
        for (int row = 0; row < reports.Rows.size(); ++row)
            GrdReportes->SetCells(
                col, row + 1, index < 0 ? QString() : ZelValueText(reports.Rows[row].value(index)).trimmed());
    }
    LblVacio->SetVisible(reports.Rows.isEmpty());
}
