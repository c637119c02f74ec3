#pragma once
// The report designer: the report's page drawn from its definition (bands as labelled strips,
// their objects as boxes with their text), a list of bands and objects, and the properties of
// the selected one. It edits the report it is given in place; TfrxReport::DesignReport() keeps a
// copy of the definition and puts it back when the user cancels.
//
// On the page view the mouse selects, drags the selected object (kept inside its band, on the
// designer's grid unless Ctrl is held), pulls its handles to resize it, and pulls a band's bottom
// edge to change its height.

#include "platform/ui/TForm.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRectF>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TfrxBand;
class TfrxComponent;
class TfrxMemoView;
class TfrxReport;
class TfrxReportPage;
class TImage;
class TLabel;
class TListBox;
class TMemo;
class TPanel;
class TScrollBox;

class TfrxDesignerForm : public TForm {
    Q_OBJECT

public:
    TfrxDesignerForm(TComponent* AOwner, TfrxReport* report);

    TfrxReport* Report() const { return FReport; }
    /// The page shown (the report's first), or null for a report without pages.
    TfrxReportPage* Page() const;

    /// The selected band or object, or null.
    TfrxComponent* Selected() const { return FSelected; }
    void Select(TfrxComponent* component);
    /// Selects what lies at a point of the page view (image pixels); the band strip's title or
    /// an empty place of a band selects the band.
    void SelectAt(int x, int y);
    /// The rectangle a band or object takes on the page view (image pixels).
    QRect ViewRect(const TfrxComponent* component) const;

    /// Moves the selected object (or, resizing, grows it) by dx, dy report units. A band only
    /// changes its height.
    void MoveSelection(double dx, double dy, bool resize);

    /// What a mouse press at a point of the page view would grab.
    enum class TDragKind { None, Move, Resize, BandHeight };
    /// Edges a resize handle pulls.
    enum : int { EdgeLeft = 1, EdgeTop = 2, EdgeRight = 4, EdgeBottom = 8 };
    struct TPageHit {
        TDragKind Kind = TDragKind::None;
        int Edges = 0;
        TfrxComponent* Target = nullptr;
    };
    /// The selection's handles and body, then any band's bottom edge.
    TPageHit HitAt(int x, int y) const;
    /// Adds a text object to the selected band (or the band of the selected object).
    TfrxMemoView* NewText();
    /// Removes the selected object (bands stay: the page's structure is the engine's).
    void DeleteSelection();
    /// Prepares the report as it stands and shows the engine's preview.
    void Preview();

    /// The page view as drawn now.
    const QImage& PageImage() const { return FPageImage; }

    TPanel* PnlBotones;
    TButton* BtnNuevoTexto;
    TButton* BtnEliminar;
    TButton* BtnVistaPrevia;
    TButton* BtnAceptar;
    TButton* BtnCancelar;
    TListBox* LbxObjetos;
    TPanel* PnlPropiedades;
    TLabel* LblSeleccion;
    TMemo* MemTexto;
    TEdit* EdtIzquierda;
    TEdit* EdtArriba;
    TEdit* EdtAncho;
    TEdit* EdtAlto;
    TEdit* EdtTamanoFuente;
    TCheckBox* ChkNegrita;
    TComboBox* CmbAlineacion;
    TScrollBox* SbxPagina;
    TImage* ImgPagina;

private:
    void FillList();
    void ShowProperties();
    void ApplyProperty(TComponent* sender);
    void DrawPage();
    void KeyDownInPage(Word& key, TShiftState shift);
    void MouseDownInPage(TMouseButton button, int x, int y);
    void MouseMoveInPage(TShiftState shift, int x, int y);
    void MouseUpInPage(int x, int y);
    void DragTo(int x, int y, bool snap);
    void EndDrag();
    TfrxBand* SelectedBand() const;
    /// Top of a band's strip on the page view; bands are stacked in the engine's order.
    int BandStripTop(const TfrxBand* band) const;

    TfrxReport* FReport;
    QPointer<TfrxComponent> FSelected;
    QList<TfrxComponent*> FListed; // the list box's rows
    QImage FPageImage;
    bool FSyncing = false;

    // The drag under way: what was grabbed, where, and its bounds (report units) at the press.
    TDragKind FDragKind = TDragKind::None;
    int FDragEdges = 0;
    QPointer<TfrxComponent> FDragTarget;
    QPoint FDragStart;
    QRectF FDragFrom;
    bool FDragLive = false; // past the few pixels a click may wobble
};
