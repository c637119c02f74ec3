#pragma once
// TTesmarDBgrid: the data grid of the suite's maintenance forms. Rows are painted in two
// alternating colours and the current row in a focus colour; a column painted in one of four
// reserved colours keeps its colour in every row. Column titles can be links: over a linked
// title the caption turns blue and underlined, and a right click on it opens the linked program
// or web page filtered on the current row's value of that column.

#include "platform/dbctrls/TDBGrid.h"
#include "platform/rtl/TStringList.h"

#include <QRect>
#include <QVariant>

class TTesmarDBgrid : public TDBGrid {
    Q_OBJECT
    Q_PROPERTY(int ColorFilaA READ ColorFilaA WRITE SetColorFilaA)
    Q_PROPERTY(int ColorFilaB READ ColorFilaB WRITE SetColorFilaB)
    Q_PROPERTY(int ColorFoco READ ColorFoco WRITE SetColorFoco)

public:
    /// Draws its cells itself; editing and the always-open editor on, row selection off.
    explicit TTesmarDBgrid(TComponent* AOwner = nullptr);

    /// Odd rows (and rows without a record number).
    TColor ColorFilaA() const { return FColorA; }
    void SetColorFilaA(TColor value);
    /// Even rows.
    TColor ColorFilaB() const { return FColorB; }
    void SetColorFilaB(TColor value);
    /// The current row.
    TColor ColorFoco() const { return FColorF; }
    void SetColorFoco(TColor value);

    /// Colours a column may carry that neither alternation nor focus paints over.
    static bool EsColorEspecial(TColor color);

    /// Links the titles of the columns of `pCampos` to the paths of the same index (a variant
    /// array); nothing when the counts differ.
    void CrearVinculos(const QStringList& pCampos, const QVariant& pPaths);
    /// "A" / "B" / "F" set ColorFilaA / ColorFilaB / ColorFoco to `pColor`; "G" resets them: with
    /// `pBoDefault` both rows take the info-background colour, otherwise white, info background
    /// and highlight. The grid repaints.
    void EstablecerColores(bool pBoDefault, int pChItem, const QVariant& pColor);
    /// Every title back to black bold; linked titles blue, bold and underlined.
    void RestaurarTitulos();
    /// Opens the link of the column's field for the current row.
    void AbrirVinculo(TColumn* pColumn);
    /// The path linked to a field, "" when the field has no link.
    QString VinculoDe(const QString& pCampo) const;

    /// A mouse move over the grid at (X, Y) in its client coordinates (the widgets' moves come here).
    void MouseMove(TShiftState Shift, int X, int Y);
    /// A mouse press over the grid at (X, Y); a plain right press on a linked title opens it.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);

    /// The focused cell's rectangle after and before the last scroll, and whether one happened.
    QRect FRectFoco;
    QRect FRectAnte;
    bool FScroll = false;

protected:
    void DrawColumnCell(const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) override;
    void Scrolled(int distance) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The column shown at a grid column as MouseCoord counts it; null for the indicator.
    TColumn* ColumnaEn(int gridColumn) const;
    QRect RectanguloFoco() const;

    TColor FColorA;
    TColor FColorB;
    TColor FColorF;
    TStringList FCampos;
    TStringList FPaths;
    bool FVincular = false;
};
