#pragma once
// The report designer: the report's page drawn from its definition (bands as labelled strips,
// their objects as boxes with their text), a list of the page, the report's datasets, bands and
// objects, and the properties of what is selected. It edits the report it is given in place;
// TfrxReport::DesignReport() keeps a copy of the definition and puts it back when the user
// cancels. Every change can be undone and redone: the designer keeps the definition as it was
// before each change.
//
// On the page view the mouse selects (Shift adds or removes an object), drags the selected
// objects (kept inside their bands, on the designer's grid unless Ctrl is held or the grid is
// off), pulls the handles of a single selected object to resize it, pulls a band's bottom edge to
// change its height and a band's title to move it among the others. The keyboard does the same
// on the page view and the list: arrows move (Shift: resize), Delete removes, Ctrl+Z / Ctrl+Y
// undo and redo, Ctrl+C / Ctrl+V copy and paste.

#include "platform/ui/TForm.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRectF>

class TButton;
class TCheckBox;
class TComboBox;
class TControl;
class TEdit;
class TfrxBand;
class TfrxComponent;
class TfrxCustomQuery;
class TfrxDBDataset;
class TfrxLineView;
class TfrxMemoView;
class TfrxPictureView;
class TfrxReport;
class TfrxReportPage;
class TfrxShapeView;
class TfrxView;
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

    /// The selected page, band or object (the first of several selected objects), or null.
    TfrxComponent* Selected() const { return FSelected; }
    /// Every selected band or object, the first one first.
    QList<TfrxComponent*> Selection() const;
    /// The selected report dataset, or null.
    TfrxDBDataset* SelectedDataSet() const { return FDataSet; }
    void Select(TfrxComponent* component);
    void SelectDataSet(TfrxDBDataset* dataSet);
    /// Adds an object to the selection, or takes it out when it is in.
    void ToggleSelected(TfrxComponent* object);
    /// Selects what lies at a point of the page view (image pixels); the band strip's title or
    /// an empty place of a band selects the band.
    void SelectAt(int x, int y);
    /// The rectangle a band or object takes on the page view (image pixels).
    QRect ViewRect(const TfrxComponent* component) const;

    /// Moves the selected objects (or, resizing, grows them) by dx, dy report units. A band only
    /// changes its height.
    void MoveSelection(double dx, double dy, bool resize);

    /// What a mouse press at a point of the page view would grab.
    enum class TDragKind { None, Move, Resize, BandHeight, BandMove };
    /// Edges a resize handle pulls.
    enum : int { EdgeLeft = 1, EdgeTop = 2, EdgeRight = 4, EdgeBottom = 8 };
    struct TPageHit {
        TDragKind Kind = TDragKind::None;
        int Edges = 0;
        TfrxComponent* Target = nullptr;
    };
    /// The selection's handles and body, then any band's bottom edge, then a band's title.
    TPageHit HitAt(int x, int y) const;

    /// Adds a text object to the selected band (or the band of the selected object).
    TfrxMemoView* NewText();
    TfrxPictureView* NewPicture();
    TfrxLineView* NewLine();
    TfrxShapeView* NewRectangle();
    /// Adds a band of the kind at that index of CmbBanda after the selected band (at the end
    /// when none is selected).
    TfrxBand* NewBand(int kind);
    /// Adds a dataset of the first registered class that runs its own SQL.
    TfrxCustomQuery* NewQuery();
    /// Moves the selected band one place up or down among the page's bands.
    void MoveBand(int by);
    /// Removes the selected objects, band (with its objects) or own dataset.
    void DeleteSelection();
    void CopySelection();
    /// Pastes what was copied into the selected band (or the band of the selected object).
    void Paste();
    /// Lines the selected objects up with the first one: EdgeLeft, EdgeTop, EdgeRight or
    /// EdgeBottom.
    void AlignSelection(int edge);
    void Undo();
    void Redo();
    bool CanUndo() const { return !FUndo.isEmpty(); }
    bool CanRedo() const { return !FRedo.isEmpty(); }
    /// Prepares the report as it stands and shows the engine's preview.
    void Preview();

    /// The page view as drawn now.
    const QImage& PageImage() const { return FPageImage; }

    TPanel* PnlBotones;
    TButton* BtnDeshacer;
    TButton* BtnRehacer;
    TButton* BtnCopiar;
    TButton* BtnPegar;
    TButton* BtnEliminar;
    TButton* BtnNuevaConsulta;
    TButton* BtnVistaPrevia;
    TButton* BtnAceptar;
    TButton* BtnCancelar;
    TButton* BtnNuevoTexto;
    TButton* BtnNuevaImagen;
    TButton* BtnNuevaLinea;
    TButton* BtnNuevoRectangulo;
    TComboBox* CmbBanda;
    TButton* BtnNuevaBanda;
    TButton* BtnSubirBanda;
    TButton* BtnBajarBanda;
    TButton* BtnAlinearIzquierda;
    TButton* BtnAlinearDerecha;
    TButton* BtnAlinearArriba;
    TButton* BtnAlinearAbajo;
    TCheckBox* ChkCuadricula;
    TListBox* LbxObjetos;
    TScrollBox* SbxPropiedades;
    TPanel* PnlPropiedades;
    TLabel* LblSeleccion;
    TEdit* EdtIzquierda;
    TEdit* EdtArriba;
    TEdit* EdtAncho;
    TEdit* EdtAlto;
    TMemo* MemTexto;
    TComboBox* CmbCampo;
    TComboBox* CmbInsertar;
    TEdit* EdtTamanoFuente;
    TCheckBox* ChkNegrita;
    TComboBox* CmbAlineacion;
    TButton* BtnColorFuente;
    TButton* BtnCargarImagen;
    TButton* BtnColorFondo;
    TCheckBox* ChkSinFondo;
    TComboBox* CmbMarco;
    TEdit* EdtAnchoMarco;
    TButton* BtnColorMarco;
    TComboBox* CmbDatos;
    TEdit* EdtCondicion;
    TEdit* EdtCamposDetalle;
    TEdit* EdtCamposMaestro;
    TCheckBox* ChkReimprimir;
    TCheckBox* ChkAjustar;
    TComboBox* CmbPapel;
    TComboBox* CmbOrientacion;
    TEdit* EdtAnchoPapel;
    TEdit* EdtAltoPapel;
    TEdit* EdtMargenIzquierdo;
    TEdit* EdtMargenSuperior;
    TEdit* EdtMargenDerecho;
    TEdit* EdtMargenInferior;
    TEdit* EdtNombreDatos;
    TMemo* MemSQL;
    TMemo* MemParametros;
    /// The fields the selected dataset offers (read only).
    TMemo* MemCampos;
    TScrollBox* SbxPagina;
    TImage* ImgPagina;

private:
    /// A property row of the panel: shown for the kinds of selection in its mask.
    struct TPropertyRow {
        TLabel* Label = nullptr;
        TControl* Control = nullptr;
        int Height = 0;
        int Kinds = 0;
    };
    /// The definition and the selection before a change.
    struct TSnapshot {
        QByteArray Definition;
        QStringList Selection;
        QString DataSet;
    };

    void BuildToolBar();
    void BuildProperties();
    void FillList();
    void SyncFromList();
    void ShowProperties();
    void LayoutProperties(int kinds);
    int SelectionKinds() const;
    void ApplyProperty(TComponent* sender);
    void ApplyPageProperty(TComponent* sender);
    void ApplyDataSetProperty(TComponent* sender);
    void ChooseColor(TComponent* sender);
    void LoadPicture();
    void ChooseField();
    void InsertExpression();
    void Refresh();
    void UpdateButtons();
    void DrawPage();
    void KeyDown(Word& key, TShiftState shift);
    void MouseDownInPage(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMoveInPage(TShiftState shift, int x, int y);
    void MouseUpInPage(int x, int y);
    void DragTo(int x, int y, bool snap);
    void DropBand(int y);
    void EndDrag();
    TfrxBand* SelectedBand() const;
    QList<TfrxView*> SelectedViews() const;
    template <class T> T* AddObject(const QString& prefix, double width, double height);
    QString UniqueName(const QString& prefix) const;
    /// Puts the page's bands in this order: their Top follows it.
    void Restack(const QList<TfrxBand*>& bands);
    /// Band widths follow the page's printable width.
    void FitBands();
    /// The fields a report dataset offers, read once per designer session and dataset.
    QStringList FieldsOf(const QString& dataSet);
    /// Called before a change: keeps the definition as it is for Undo. Changes of one control on
    /// the same selection, one after another, are undone together.
    void Changing(const QString& coalesce = QString());
    TSnapshot Snapshot() const;
    void RestoreSnapshot(const TSnapshot& snapshot);
    /// Top of a band's strip on the page view; bands are stacked in the engine's order.
    int BandStripTop(const TfrxBand* band) const;
    bool Snapping(TShiftState shift) const;

    TfrxReport* FReport;
    QPointer<TfrxComponent> FSelected;
    QList<QPointer<TfrxComponent>> FSelection;
    QPointer<TfrxDBDataset> FDataSet;
    QList<QObject*> FListed; // the list box's rows: the page, datasets, bands, objects
    QList<TPropertyRow> FRows;
    QList<QPair<QString, QString>> FFieldChoices; // CmbCampo's rows after the first: dataset, field
    QHash<QString, QStringList> FFields;
    QImage FPageImage;
    bool FSyncing = false;

    QList<TSnapshot> FUndo;
    QList<TSnapshot> FRedo;
    QString FCoalesce;
    QByteArray FClipboard;

    // The drag under way: what was grabbed, where, and the bounds (report units) at the press.
    TDragKind FDragKind = TDragKind::None;
    int FDragEdges = 0;
    QPointer<TfrxComponent> FDragTarget;
    QPoint FDragStart;
    QHash<TfrxComponent*, QRectF> FDragFrom;
    TSnapshot FDragBefore;
    bool FDragLive = false; // past the few pixels a click may wobble
};
