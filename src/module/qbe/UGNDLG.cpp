/*
 * Runs a modal dialog in which the user types one criterion per searchable column, picks an
 * ordering and gets SQL condition text back. FboGn_LlamarQBE copies the caller's flags and filters
 * into members, MostrarQBE fills the grids and shows the form, and after an accepted close the
 * grids are read back and handed to QbeComponer. The checks on the criteria sit in the close
 * handler, which can keep the dialog open. Criteria and orderings can also be saved to and loaded
 * from one ini file per query, in a folder chosen by the owner's class. Rows, labels, filter
 * members and menu fragments are tied together by position alone, so a change of order in one list
 * has to be made in its partners too.
 */
#include "module/qbe/UGNDLG.h"

#include "module/controls/ZsCmCod.h"
#include "module/controls/ZsFecha.h"
#include "module/qbe/QbeSql.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TListView.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TTabSheet.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeWidget>

// Text that each operator puts into a criterion. The menu appends it to the cell, while the combo
// box replaces the cell with it. Entry i belongs to entry i of kTitulosMenu, kNombresMenu and
// kTitulosLista, so the four lists must keep the same length and order.
const QStringList kFragmentosQBE = {"=",
                                    "<>",
                                    ">",
                                    ">= ",
                                    "< ",
                                    "<= ",
                                    "IS NULL",
                                    "IS NOT NULL",
                                    "IN ( ) ",
                                    "between    and",
                                    "not between   and",
                                    " or ",
                                    "EXPR( )",
                                    " and "};
// These strings serve both as captions of the date submenu and as the format itself: a click
// copies the caption into FStFormatoFecha, which later goes to FormatDateTime. An entry must
// therefore be a bare format with no explanatory text.
const QStringList kFormatosFechaQBE = {"mm/dd/yyyy",  "dd/mm/yyyy",  "yyyy/mm/dd", "yyyy-mm-dd",
                                       "yyyy/mmm/dd", "yyyy-mmm-dd", "yyyymmdd",   "yyyyddmm"};

namespace {

// The unit's two flags: OK needs a criterion; OK without one asks first.
bool gBoRestringir = false;
// Both flags are shared by all instances of the form and are set again on every call of
// FboGn_LlamarQBE. This one is dropped by SpdBttnAceptarClick when an indicator or additional
// filter is ticked, since the query is then not unfiltered.
bool gBoConfirmar = false;

const QStringList kTitulosMenu = {"x = y                                    Igual  ",
                                  "x <> y                                 No Igual ",
                                  "x > y                                    Mayor que  ",
                                  "x >= y                                 Mayor o Igual que ",
                                  "x < y                                    Menor que  ",
                                  "x <= y                                 Menor o Igual que ",
                                  "IS NULL                              Nulo",
                                  "IS NOT NULL                     No Nulo",
                                  "x IN (a,b,c ... )                    Incluido en",
                                  "x between a and b            Entre ",
                                  "x not between a and b     No este Entre",
                                  "x = y or x = z                      o",
                                  "expr()                                 Expresión",
                                  "x = y AND x = z                y"};
// Component names for the menu items. The constructor reads one for each title with at(i), so a
// list shorter than kTitulosMenu would be read out of range.
const QStringList kNombresMenu = {"PruebaToken1",  "PruebaToken2",  "PruebaToken3",  "PruebaToken4",
                                  "PruebaToken5",  "PruebaToken6",  "PruebaToken7",  "PruebaToken8",
                                  "PruebaToken9",  "PruebaToken10", "PruebaToken11", "PruebaToken12",
                                  "PruebaToken13", "xyANDxz1"};
const QStringList kTitulosLista = {
    "x=y                                  Igual",     "x<>y                                No Igual",
    "x >y                                 Mayor que", "x>= y                               Mayor o Igual que",
    "x< y                                 Menor que", "x<= y                               Menor o Igual que",
    "IS NULL                           Nulo",         "IS NOT NULL                   No Nulo",
    "x IN (a,b,c ... )                 Incluido en",  "x between a and b          Entre",
    "x not between a and b    No este entre",         "x=y or x=z                        o",
    "expr()                               Expresion", "x=y AND x=z                    y"};
// Row labels of SGAdicContr, where entry i is written to row i + 1. The order must match
// FiltrosContrato() and kColumnasContrato: entry 0, "Cargo", is row 1 and its criterion is stored
// in gStCodCarg.
const QStringList kEtiquetasContrato = {"Cargo",
                                        "Centro de Costo",
                                        "Centro de Trabajo",
                                        "Area de Riesgo",
                                        "Grupo de Prototipos",
                                        "Clase de Nómina",
                                        "Tipo de Contrato",
                                        "Tipo de Salario",
                                        "Forma de Pago",
                                        "Arbol",
                                        "Identificador de Arbol",
                                        "Código Nivel 1",
                                        "Código Nivel 2",
                                        "Código Nivel 3",
                                        "Código Nivel 4",
                                        "Código Nivel 5",
                                        "Código Nivel 6",
                                        "Código Nivel 7",
                                        "Dependencia",
                                        "Fecha de Contrato"};
// Row labels of SGAdicEmple, matched by position with FiltrosEmpleado() and kColumnasEmpleado.
// "Nombres" is row 1 and "Estado Civil" is row 8.
const QStringList kEtiquetasEmpleado = {"Nombres", "Apellidos",    "Tipo de Documento",   "Código Interno",
                                        "Sexo",    "Nacionalidad", "Fecha de Nacimiento", "Estado Civil"};
const QString kHintGrilla =
    QStringLiteral("Indique aquí las condiciones o filtros para realizar la consulta");
// The grid options without goEditing. StringGrid1SelectCell and ActivarFiltro add goEditing to
// this set when a cell may be typed in, so both states keep the same lines and moving options.
constexpr int kGridReadOnly =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowMoving | goColMoving;
constexpr TColor kColorPanel = 8404992;

/// Each run of line-break characters becomes one blank.
QString SinSaltos(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    // Works on a copy because QString::replace changes the string it is called on. A Windows line
    // end gives one blank, not two: "a\r\nb" becomes "a b".
    return QString(text).replace(breaks, QStringLiteral(" "));
}

// Creates a control, with `owner` as the component it is built for and `parent` as the window it
// is drawn in. The bounds are set after the parent because they are relative to it; callers here
// pass the form as owner and a page, panel or group as parent.
template <class T>
T* Nuevo(TComponent* owner, TWinControl* parent, const QString& name, int left, int top, int width,
         int height) {
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// Builds a flat button without a click handler; the constructor binds the handlers near its end,
// once the controls they use exist.
TSpeedButton* Boton(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption,
                    const QString& hint, int left, int top, int width, int height) {
    auto* button = Nuevo<TSpeedButton>(owner, parent, name, left, top, width, height);
    button->SetFlat(true);
    button->SetCaption(caption);
    button->SetHint(hint);
    return button;
}

// A title bar for the list below it. The fixed height of 18 is part of the layout: Panel2 at top
// 40 ends at 58, where ListBoxO starts, and Panel3 at 194 ends at 212, where LstVwConsulta starts.
TPanel* Titulo(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption, int left,
               int top, int width) {
    auto* panel = Nuevo<TPanel>(owner, parent, name, left, top, width, 18);
    panel->SetCaption(caption);
    panel->SetColor(kColorPanel);
    panel->Font()->SetColor(clWhite);
    panel->Font()->SetStyle(fsBold);
    return panel;
}

// Builds an additional filter grid, grey and disabled until ActivarFiltro turns it on. `rows`
// includes the title row, so 20 contract filters need 21 rows and 8 biodata filters need 9.
TStringGrid* GrillaFiltros(TComponent* owner, TWinControl* parent, const QString& name, int rows) {
    auto* grid = Nuevo<TStringGrid>(owner, parent, name, 4, 28, 400, 176);
    grid->SetColCount(2);
    grid->SetRowCount(rows);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetColWidths(0, 180);
    grid->SetColWidths(1, 188);
    grid->SetStretchCol(1);
    grid->SetDefaultRowHeight(20);
    grid->SetColor(clBtnFace);
    grid->SetEnabled(false);
    grid->SetHint(kHintGrilla);
    return grid;
}

} // namespace

// Builds the whole form in code. The popup menus come first because the grids and the query list
// are given them; anchors follow once the controls have their designed bounds, and most handlers
// are bound last.
TZQBE::TZQBE(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("ZQBE"));
    SetCaption(QStringLiteral("TESMAR QBE - Query by Example Ver 20.0.7.3"));
    // Sizeable, so that its grids can show more; never smaller than it was drawn.
    SetBorderStyle(bsSizeable);
    SetBorderIcons(biSystemMenu | biMaximize);
    SetPosition(poScreenCenter);
    SetClientWidth(636);
    SetClientHeight(366);
    // Reads the current outer size, so it has to come after the client width and height are set;
    // otherwise the minimum would be taken from another size.
    SetMinSize(QSize(Width(), Height()));
    // Lets the form see a key before the focused control does, which is how FormKeyPress catches
    // Enter while the user is in a grid or in the search box.
    SetKeyPreview(true);
    SetShowHint(true);
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetSize(8);
    SetHint(QStringLiteral("Escriba las letras del Campo que esta buscando "));

    ImageList1 = new TImageList(this);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    ImageList1->ResourceLoad(QStringLiteral("Hojas"), clOlive);

    // The operator menu of the grids and its date formats.
    PppMnExpresiones = new TPopupMenu(this);
    PppMnExpresiones->SetName(QStringLiteral("PppMnExpresiones"));
    // The operator items are added before anything else, so an item's index in the menu equals its
    // index in kFragmentosQBE. PruebaToken1Click depends on that.
    for (int i = 0; i < kTitulosMenu.size(); ++i) {
        auto* item = new TMenuItem(this);
        item->SetName(kNombresMenu.at(i));
        item->SetCaption(kTitulosMenu.at(i));
        item->OnClick = [this](TComponent* s) { PruebaToken1Click(s); };
        PppMnExpresiones->Items()->Add(item);
    }
    FormatoFecha1 = new TMenuItem(this);
    FormatoFecha1->SetName(QStringLiteral("FormatoFecha1"));
    FormatoFecha1->SetCaption(QStringLiteral("Formato Fecha"));
    // Goes after the 14 operators and so takes index 14, past the end of kFragmentosQBE. Placed
    // earlier, it would shift the fragments of the items after it.
    PppMnExpresiones->Items()->Add(FormatoFecha1);
    for (const QString& format : kFormatosFechaQBE) {
        auto* item = new TMenuItem(this);
        item->SetCaption(format);
        item->OnClick = [this](TComponent* s) { SetupFechaQBEClick(s); };
        FormatoFecha1->Add(item);
    }
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    Renombrar1 = new TMenuItem(this);
    Renombrar1->SetName(QStringLiteral("Renombrar1"));
    Renombrar1->SetCaption(QStringLiteral("Renombrar"));
    Renombrar1->OnClick = [this](TComponent* s) { Renombrar1Click(s); };
    Borrar1 = new TMenuItem(this);
    Borrar1->SetName(QStringLiteral("Borrar1"));
    Borrar1->SetCaption(QStringLiteral("Borrar"));
    Borrar1->OnClick = [this](TComponent* s) { Borrar1Click(s); };
    PopupMenu1->Items()->Add(Renombrar1);
    PopupMenu1->Items()->Add(Borrar1);

    PageControl1 = Nuevo<TPageControl>(this, this, QStringLiteral("PageControl1"), 0, 0, 636, 366);
    TSGeneral = new TTabSheet(this);
    TSGeneral->SetName(QStringLiteral("TSGeneral"));
    TSGeneral->SetPageControl(PageControl1);
    TSGeneral->SetCaption(QStringLiteral("&General"));
    TSConsulta = new TTabSheet(this);
    TSConsulta->SetName(QStringLiteral("TSConsulta"));
    TSConsulta->SetPageControl(PageControl1);
    TSConsulta->SetCaption(QStringLiteral("&Consultas"));

    // Page "General".
    Label1 = Nuevo<TLabel>(this, TSGeneral, QStringLiteral("Label1"), 14, 0, 76, 38);
    Label1->SetCaption(QStringLiteral("QBE"));
    Label1->Font()->SetColor(clPurple);
    Label1->Font()->SetSize(24);
    Label1->Font()->SetStyle(fsBold | fsItalic);
    Label2 = Nuevo<TLabel>(this, TSGeneral, QStringLiteral("Label2"), 92, 16, 160, 14);
    Label2->SetCaption(QStringLiteral("Versión 20.0.7.3 Release"));
    LblNada = Nuevo<TLabel>(this, TSGeneral, QStringLiteral("LblNada"), 250, 16, 10, 14);
    LblNada->SetCaption(QString());
    LblNada->SetTransparent(true);
    Panel5 = Nuevo<TPanel>(this, TSGeneral, QStringLiteral("Panel5"), 572, 2, 52, 34);
    ImgTesmar = Nuevo<TImage>(this, Panel5, QStringLiteral("ImgTesmar"), 2, 2, 48, 30);
    ImgTesmar->SetCenter(true);
    ImgTesmar->Picture()->Bitmap()->Assign(LoadBitmapResource(QStringLiteral("QBE")));
    ImgTesmar->OnClick = [this](TComponent* s) { Image2Click(s); };

    Edit1 = Nuevo<TEdit>(this, TSGeneral, QStringLiteral("Edit1"), 8, 38, 200, 21);
    Edit1->OnChange = [this](TComponent* s) { Edit1Change(s); };
    ZsCmbCodigo1 = Nuevo<TZsCmbCodigo>(this, TSGeneral, QStringLiteral("ZsCmbCodigo1"), 214, 38, 234, 21);
    ZsCmbCodigo1->SetStyle(csDropDownList);
    ZsCmbCodigo1->SetHint(QStringLiteral("Condiciones posibles para filtro"));
    ZsCmbCodigo1->SetItemList(kTitulosLista);
    // Labels and codes run in parallel: picking label i makes ZsCmbCodigo1Change write code i into
    // the current row.
    ZsCmbCodigo1->SetCodigosList(kFragmentosQBE);
    ZsCmbCodigo1->OnChange = [this](TComponent* s) { ZsCmbCodigo1Change(s); };

    StringGrid1 = Nuevo<TStringGrid>(this, TSGeneral, QStringLiteral("StringGrid1"), 8, 64, 440, 224);
    // Columns are description, criterion, type letter and SQL column. Only the description is a
    // fixed column; type and SQL column are kept from editing by StringGrid1SelectCell.
    StringGrid1->SetColCount(4);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetDefaultRowHeight(22);
    // The four designed widths add up to 180 + 200 + 29 + 97 = 506, more than the 440 of the grid.
    // AjustarAncho makes up the difference by widening the form before it is shown.
    StringGrid1->SetColWidths(0, 180);
    StringGrid1->SetColWidths(1, 200);
    StringGrid1->SetColWidths(2, 29);
    StringGrid1->SetColWidths(3, 97);
    // A wider dialog gives the criteria more room.
    StringGrid1->SetStretchCol(1);
    StringGrid1->SetColor(clInfoBk);
    StringGrid1->Font()->SetName(QStringLiteral("Arial"));
    StringGrid1->Font()->SetStyle(fsBold);
    StringGrid1->SetHint(kHintGrilla);
    for (TStringGrid* grid : {StringGrid1})
        grid->SetPopupMenu(PppMnExpresiones);

    Panel1 = Nuevo<TPanel>(this, TSGeneral, QStringLiteral("Panel1"), 8, 292, 440, 40);
    SpdBttnAceptar = Boton(this, Panel1, "SpdBttnAceptar", "Aceptar", "Aceptar Selección", 4, 6, 80, 28);
    SpdBttnCancelar = Boton(this, Panel1, "SpdBttnCancelar", "Cancelar", QString(), 90, 6, 80, 28);
    SpdBtnCriterio =
        Boton(this, Panel1, "SpdBtnCriterio", "Ordenar", "Digitar Criterios de Orden", 176, 6, 80, 28);
    SpdBttnLimpiar = Boton(this, Panel1, "SpdBttnLimpiar", "Limpiar", QString(), 262, 6, 80, 28);
    SpBttnAyuda = Boton(this, Panel1, "SpBttnAyuda", "Ayuda", "Ayuda Acerca de QBE", 348, 6, 80, 28);

    Panel2 = Titulo(this, TSGeneral, QStringLiteral("Panel2"), QStringLiteral("Campos Ordenamiento"), 456, 40,
                    168);
    ListBoxO = Nuevo<TListBox>(this, TSGeneral, QStringLiteral("ListBoxO"), 456, 58, 168, 70);
    // Items read "column - ASC" or "column - DESC", and the ordering handlers cut them apart by
    // that exact form. The order of the items is the order of priority.
    ListBoxO->SetHint(QStringLiteral("Campos sobre los cuales se va a ordenar"));
    RdGrpOrden = Nuevo<TRadioGroup>(this, TSGeneral, QStringLiteral("RdGrpOrden"), 456, 128, 168, 36);
    RdGrpOrden->SetColumns(2);
    RdGrpOrden->SetItemList({QStringLiteral("Asc"), QStringLiteral("Desc")});
    RdGrpOrden->SetItemIndex(0);
    RdGrpOrden->SetHint(QStringLiteral("Seleccione el(los) campos de ordenamiento"));
    SpbArriba = Boton(this, TSGeneral, "SpbArriba", QString::fromUtf8("\u25B2"), "Aumentar Prioridad", 456,
                      166, 56, 22);
    SpdBttnBorrado = Boton(this, TSGeneral, "SpdBttnBorrado", "X", "Eliminar Elemento", 512, 166, 56, 22);
    SpbAbajo = Boton(this, TSGeneral, "SpbAbajo", QString::fromUtf8("\u25BC"), "Disminuir Prioridad", 568,
                     166, 56, 22);

    Panel3 = Titulo(this, TSGeneral, QStringLiteral("Panel3"), QStringLiteral("Historial Consultas"), 456,
                    194, 168);
    LstVwConsulta = Nuevo<TListView>(this, TSGeneral, QStringLiteral("LstVwConsulta"), 456, 212, 168, 92);
    LstVwConsulta->SetViewStyle(vsList);
    LstVwConsulta->SetShowColumnHeaders(false);
    LstVwConsulta->SetSmallImages(ImageList1);
    LstVwConsulta->SetPopupMenu(PopupMenu1);
    SpdBttnAnterior = Boton(this, TSGeneral, "SpdBttnAnterior", "<", "Anterior Consulta", 456, 306, 42, 24);
    SpdBttnSiguiente =
        Boton(this, TSGeneral, "SpdBttnSiguiente", ">", "Siguiente Consulta", 498, 306, 42, 24);
    SpdBttnBorraConsulta =
        Boton(this, TSGeneral, "SpdBttnBorraConsulta", "-", "Borrar Consulta", 540, 306, 42, 24);
    SpdBttnNueva = Boton(this, TSGeneral, "SpdBttnNueva", "+", "Nueva Consulta", 582, 306, 42, 24);
    ZsFchQBE = Nuevo<TZsFecha>(this, TSGeneral, QStringLiteral("ZsFchQBE"), 420, 38, 28, 28);
    ZsFchQBE->SetHint(QStringLiteral("Fecha"));
    // Kept hidden because it is reached through the grid: a double click on the type cell of a "D"
    // row calls its Click().
    ZsFchQBE->SetVisible(false);

    // Page "Consultas": the additional filters.
    Label3 = Nuevo<TLabel>(this, TSConsulta, QStringLiteral("Label3"), 8, 4, 616, 14);
    Label3->SetCaption(QStringLiteral(
        "Al realizar este tipo de filtros no es posible realizar modificaciones a los datos seleccionados."));
    Label4 = Nuevo<TLabel>(this, TSConsulta, QStringLiteral("Label4"), 8, 20, 616, 28);
    Label4->SetWordWrap(true);
    Label4->SetCaption(
        QStringLiteral("Para realizar modificaciones a los datos por favor realice nuevamente QBE sin "
                       "seleccionar algun filtro o "
                       "utilice el boton de Seleccionar Dato que se encuentra en la forma principal."));
    GBIndi = Nuevo<TGroupBox>(this, TSConsulta, QStringLiteral("GBIndi"), 7, 56, 150, 140);
    GBIndi->SetCaption(QStringLiteral("  Realizar Filtro por  "));
    const QStringList indicatorNames = {"CBIndActiA", "CBIndActiI", "CBIndActiP", "CBIndActiJ", "CBIndActiB"};
    const QStringList indicatorCaptions = {"Activos", "Inactivos", "Pensionados", "Jubilados",
                                           "Beneficiarios"};
    // Addresses of the member pointers, so that the loop can assign the members themselves. The
    // order follows the two lists above and the letters "AIPJB" used wherever the boxes are read
    // or set.
    TCheckBox** indicators[] = {&CBIndActiA, &CBIndActiI, &CBIndActiP, &CBIndActiJ, &CBIndActiB};
    for (int i = 0; i < 5; ++i) {
        *indicators[i] = Nuevo<TCheckBox>(this, GBIndi, indicatorNames.at(i), 12, 22 + 22 * i, 126, 18);
        (*indicators[i])->SetCaption(indicatorCaptions.at(i));
    }
    PCFiltros = Nuevo<TPageControl>(this, TSConsulta, QStringLiteral("PCFiltros"), 167, 56, 416, 232);
    TSContratos = new TTabSheet(this);
    TSContratos->SetName(QStringLiteral("TSContratos"));
    TSContratos->SetPageControl(PCFiltros);
    TSContratos->SetCaption(QStringLiteral("Contratos"));
    CBAdicContr = Nuevo<TCheckBox>(this, TSContratos, QStringLiteral("CBAdicContr"), 4, 4, 160, 18);
    CBAdicContr->SetCaption(QStringLiteral("Realizar Filtros"));
    SGAdicContr = GrillaFiltros(this, TSContratos, QStringLiteral("SGAdicContr"), 21);
    TbsEmpleado = new TTabSheet(this);
    TbsEmpleado->SetName(QStringLiteral("TbsEmpleado"));
    TbsEmpleado->SetPageControl(PCFiltros);
    TbsEmpleado->SetCaption(QStringLiteral("Biodata"));
    CBAdicEmple = Nuevo<TCheckBox>(this, TbsEmpleado, QStringLiteral("CBAdicEmple"), 4, 4, 160, 18);
    CBAdicEmple->SetCaption(QStringLiteral("Realizar Filtros"));
    SGAdicEmple = GrillaFiltros(this, TbsEmpleado, QStringLiteral("SGAdicEmple"), 9);
    SpeedButton1 = Boton(this, TSConsulta, "SpeedButton1", "Aceptar", QString(), 420, 298, 80, 28);
    SpeedButton2 = Boton(this, TSConsulta, "SpeedButton2", "Cancelar", QString(), 506, 298, 80, 28);

    // The grids and the query list grow with the dialog; the side column keeps to the right and
    // the buttons to the bottom.
    using Controls = std::initializer_list<TControl*>;
    // The list type is spelled out because a bare brace list of different control classes has no
    // common type to deduce.
    for (TControl* c : Controls{PageControl1, StringGrid1, PCFiltros, SGAdicContr, SGAdicEmple})
        c->SetAnchors(akLeft | akTop | akRight | akBottom);
    for (TControl* c :
         Controls{Panel5, Panel2, ListBoxO, RdGrpOrden, SpbArriba, SpdBttnBorrado, SpbAbajo, Panel3})
        c->SetAnchors(akTop | akRight);
    LstVwConsulta->SetAnchors(akTop | akRight | akBottom);
    for (TControl* c : Controls{SpdBttnAnterior, SpdBttnSiguiente, SpdBttnBorraConsulta, SpdBttnNueva,
                                SpeedButton1, SpeedButton2})
        c->SetAnchors(akRight | akBottom);
    Panel1->SetAnchors(akLeft | akBottom);
    for (TControl* c : Controls{Label3, Label4})
        c->SetAnchors(akLeft | akTop | akRight);

    // Event bindings.
    OnShow = [this](TComponent* s) { FormShow(s); };
    OnKeyPress = [this](TComponent* s, QChar& k) { FormKeyPress(s, k); };
    OnClose = [this](TComponent* s, TCloseAction& a) { FormClose(s, a); };
    // The three grids share their handlers, which find out from Sender which grid they act on.
    for (TStringGrid* grid : {StringGrid1, SGAdicContr, SGAdicEmple}) {
        grid->OnSelectCell = [this](TComponent* s, int c, int r, bool& can) {
            StringGrid1SelectCell(s, c, r, can);
        };
        grid->OnClick = [this](TComponent* s) { StringGrid1Click(s); };
        grid->OnDblClick = [this](TComponent* s) { StringGrid1DblClick(s); };
        grid->OnMouseMove = [this](TComponent* s, TShiftState sh, int x, int y) {
            StringGrid1MouseMove(s, sh, x, y);
        };
    }
    ZsFchQBE->OnClick = [this](TComponent* s) { ZsFchQBEClick(s); };
    SpdBtnCriterio->OnClick = [this](TComponent* s) { SpdBtnCriterioClick(s); };
    RdGrpOrden->OnClick = [this](TComponent* s) { RdGrpOrdenClick(s); };
    SpbArriba->OnClick = [this](TComponent* s) { SpbArribaClick(s); };
    SpbAbajo->OnClick = [this](TComponent* s) { SpbAbajoClick(s); };
    SpdBttnBorrado->OnClick = [this](TComponent* s) { SpdBttnBorradoClick(s); };
    SpdBttnAceptar->OnClick = [this](TComponent* s) { SpdBttnAceptarClick(s); };
    SpeedButton1->OnClick = [this](TComponent* s) { SpdBttnAceptarClick(s); };
    SpdBttnCancelar->OnClick = [this](TComponent* s) { SpdBttnCancelarClick(s); };
    SpeedButton2->OnClick = [this](TComponent* s) { SpdBttnCancelarClick(s); };
    SpdBttnLimpiar->OnClick = [this](TComponent* s) { SpdBttnLimpiarClick(s); };
    CBAdicContr->OnClick = [this](TComponent* s) { CBAdicContrClick(s); };
    CBAdicEmple->OnClick = [this](TComponent* s) { CBAdicEmpleClick(s); };
    LstVwConsulta->OnClick = [this](TComponent* s) { LstVwConsultaClick(s); };
    SpdBttnNueva->OnClick = [this](TComponent* s) { SpdBttnNuevaClick(s); };
    SpdBttnAnterior->OnClick = [this](TComponent* s) { SpdBttnAnteriorClick(s); };
    // One handler serves both directions and tells them apart by comparing Sender with
    // SpdBttnAnterior.
    SpdBttnSiguiente->OnClick = [this](TComponent* s) { SpdBttnAnteriorClick(s); };
    SpdBttnBorraConsulta->OnClick = [this](TComponent* s) { SpdBttnBorraConsultaClick(s); };
    // The list keeps each query's file name in the item's data; an edited caption renames it.
    QObject::connect(LstVwConsulta->TreeWidget(), &QTreeWidget::itemChanged, LstVwConsulta->TreeWidget(),
                     [this](QTreeWidgetItem* changed, int column) {
                         TListItem* item = LstVwConsulta->ItemOf(changed);
                         // The signal also fires for changes that are not a rename. Those made
                         // while a rename is running are stopped by FRenombrando, and a change of
                         // picture is stopped because the text still equals the file name kept in
                         // the item's data.
                         if (FRenombrando || column != 0 || !item ||
                             changed->text(0) == item->Data().toString())
                             return;
                         // The item's own changes (pictures, caption) come back through this signal.
                         FRenombrando = true;
                         // Clears the flag on every way out, including when the edit handler
                         // throws. Left set, it would make all later renames be ignored.
                         struct Done {
                             bool& flag;
                             ~Done() { flag = false; }
                         } done{FRenombrando};
                         QString caption = changed->text(0);
                         try {
                             LstVwConsultaEdited(LstVwConsulta, item, caption);
                         } catch (const Exception& e) {
                             // LstVwConsultaEdited reports a refused name by throwing. The
                             // exception is handled here because Qt does not support exceptions
                             // that leave a slot and pass through its signal code.
                             Application->HandleException(LstVwConsulta, e);
                         }
                     });
}

// Gives the addresses of the contract filter members in row order, so that callers can copy in
// either direction with one index. Element i goes with row i + 1 of SGAdicContr, and a new filter
// must be added at the same place in the labels and columns.
std::array<QString*, 20> TZQBE::FiltrosContrato() {
    return {&gStCodCarg, &gStCodCcos, &gStCodCenp, &gStCodArea, &gStCodGpro, &gStCodTnom, &gStTipCont,
            &gStTipSala, &gStForPago, &gStCodArbo, &gStIdeArbo, &gStCodNiv1, &gStCodNiv2, &gStCodNiv3,
            &gStCodNiv4, &gStCodNiv5, &gStCodNiv6, &gStCodNiv7, &gStRmtNive, &gStFecCont};
}

// The biodata counterpart of FiltrosContrato, in the row order of SGAdicEmple. The pointers lead
// to members, so they hold only while the form exists.
std::array<QString*, 8> TZQBE::FiltrosEmpleado() {
    return {&gStNomEmpl, &gStApeEmpl, &gStTipDocu, &gStCodInte,
            &gStSexEmpl, &gStNaciona, &gStFecNaci, &gStEstCivi};
}

// Tells whether a field's column name contains COD_EMPL, ignoring case. A qualified name such as
// "E.COD_EMPL" counts too, and an empty list gives false. The answer decides the table prefix and
// whether the "Consultas" page is offered.
bool TZQBE::ExisteCodEmpl(const TArCamposList& nombres1) const {
    for (const TArCampos& campo : nombres1)
        if (UpperCase(campo.lStNombCampo).contains(QLatin1String("COD_EMPL"))) return true;
    return false;
}

// Entry point for callers. Flags and filters are copied into members, the dialog runs, and the
// members are copied back whether or not it was accepted. The pointers in pContrato and pEmpleado
// are dereferenced on the way in and out, so none may be null.
bool TZQBE::FboGn_LlamarQBE(bool pBoBiEmple, bool pBoNmContr, bool PermiteFiltro, const QString& pStTabla,
                            bool& pBoFiltroAdicionalContr, bool& pBoFiltroAdicionalEmple,
                            const std::array<QString*, 20>& pContrato,
                            const std::array<QString*, 8>& pEmpleado, QString& pStValorIndicador,
                            TArCamposList& nombres1, int CantCampos, bool clauswhere, QString& pStSQL,
                            bool Restringir, bool PregTodo, const QString& pStFormatoFecha) {
    Q_UNUSED(PregTodo); // the confirmation is armed on every call
    FBoBiEmple = pBoBiEmple;
    FBoNmContr = pBoNmContr;
    // Names the folder of saved queries, so it must be set before SetupConsultas reads that
    // folder. A form without an owner uses its own class name.
    FNameOwner = Owner() ? Owner()->ClassName() : ClassName();
    gBoRestringir = Restringir;
    gBoConfirmar = true;
    FStFormatoFecha = pStFormatoFecha;
    // A non-blank format also becomes the application's short date format; a blank one leaves that
    // setting as it is.
    if (!Trim(pStFormatoFecha).isEmpty() && pStFormatoFecha != FormatSettings.ShortDateFormat)
        FormatSettings.ShortDateFormat = pStFormatoFecha;
    SetupConsultas();
    gBoPermiteFiltros = PermiteFiltro;
    gStValorIndicador = pStValorIndicador.left(255);
    gBoFiltroAdicionalContr = pBoFiltroAdicionalContr;
    gBoFiltroAdicionalEmple = pBoFiltroAdicionalEmple;
    const auto contr = FiltrosContrato();
    const auto emple = FiltrosEmpleado();
    for (size_t i = 0; i < contr.size(); ++i)
        *contr[i] = *pContrato[i];
    for (size_t i = 0; i < emple.size(); ++i)
        *emple[i] = *pEmpleado[i];
    // A prefix is kept only for a single table whose fields include COD_EMPL: "EMPL" becomes
    // "EMPL.". A name with a comma lists several tables, and no single prefix would suit all the
    // columns, so it is left empty.
    if (pStTabla.contains(QLatin1Char(',')))
        gStTabla.clear();
    else if (ExisteCodEmpl(nombres1))
        gStTabla = pStTabla + ".";
    else
        gStTabla.clear();

    QString texto;
    const bool ok = MostrarQBE(nombres1, CantCampos, texto, clauswhere);
    // The condition is added to what the caller already has in pStSQL. After a cancel `texto` is
    // empty and nothing is added.
    pStSQL += texto;
    pStValorIndicador = gStValorIndicador.left(255);
    pBoFiltroAdicionalContr = gBoFiltroAdicionalContr;
    pBoFiltroAdicionalEmple = gBoFiltroAdicionalEmple;
    for (size_t i = 0; i < contr.size(); ++i)
        *pContrato[i] = *contr[i];
    for (size_t i = 0; i < emple.size(); ++i)
        *pEmpleado[i] = *emple[i];
    return ok;
}

// Fills the grids from the field list and the members, shows the form and, only if it was
// accepted, reads everything back and composes the SQL. It returns false on cancel, with pStSQL
// empty.
bool TZQBE::MostrarQBE(TArCamposList& nombres1, int CantCampos, QString& pStSQL, bool clauswhere) {
    pStSQL.clear();
    // Remembers the format in use when the dialog opens. Date cells show it as their mask, and the
    // blank checks compare with it, so it must not follow FStFormatoFecha when the user picks
    // another format from the menu.
    FStFormatoSesion = FStFormatoFecha;
    // Limits the rows to the fields that exist: with CantCampos 10 and 7 fields, N is 7. The same
    // N is used when the SQL is composed.
    const int N = qMin(CantCampos, int(nombres1.size()));
    StringGrid1->SetColCount(4);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetCells(0, 0, QStringLiteral("DESCRIPCION"));
    StringGrid1->SetCells(1, 0, QStringLiteral("EXPRESION QBE"));
    StringGrid1->SetCells(2, 0, QStringLiteral("TIPO"));
    StringGrid1->SetCells(3, 0, QStringLiteral("CAMPO"));
    StringGrid1->SetRowCount(N + 1);
    for (int i = 0; i < N; ++i) {
        const TArCampos& campo = nombres1.at(i);
        StringGrid1->SetCells(0, i + 1, campo.lStDescCampo);
        StringGrid1->SetCells(2, i + 1, campo.lStTipoCampo);
        StringGrid1->SetCells(3, i + 1, campo.lStNombCampo);
        // A date field without a stored criterion shows the format, such as "dd/mm/yyyy", as a
        // hint of what to type. CriteriosVacios treats that text as blank.
        const bool mask = campo.lStTipoCampo == QLatin1String("D") && campo.lStValoCampo.isEmpty();
        StringGrid1->SetCells(1, i + 1, mask ? FStFormatoSesion : campo.lStValoCampo);
    }
    if (gBoPermiteFiltros) {
        TCheckBox* boxes[] = {CBIndActiA, CBIndActiI, CBIndActiP, CBIndActiJ, CBIndActiB};
        const QString letters = QStringLiteral("AIPJB");
        // Box i stands for letter i of "AIPJB", so an incoming value of "AP" ticks the first and
        // third boxes and clears the others.
        for (int i = 0; i < 5; ++i)
            boxes[i]->SetChecked(gStValorIndicador.contains(letters.at(i)));
        CBAdicContr->SetChecked(gBoFiltroAdicionalContr);
        CBAdicEmple->SetChecked(gBoFiltroAdicionalEmple);
        // Comes after the two boxes are set, because ActivarFiltro empties the grid of an unticked
        // box; whatever it clears is cleared before the values go in.
        CargarFiltros();
        const int dot = gStTabla.indexOf(QLatin1Char('.'));
        // Takes out the dot that FboGn_LlamarQBE added, so "EMPL." reaches QbeComponer as "EMPL"
        // when additional filters are allowed.
        if (dot >= 0) gStTabla.remove(dot, 1);
        TSConsulta->SetTabVisible(true);
        if (FBoNmContr) {
            TSContratos->SetTabVisible(false);
            GBIndi->SetVisible(false);
            // With GBIndi hidden, the filter pages move left to where it stood, from 167 to 7. The
            // other branch has to put the bounds back, since the same form can be shown again with
            // another setting.
            PCFiltros->SetBounds(7, PCFiltros->Top(), 578, PCFiltros->Height());
            SGAdicEmple->SetWidth(558);
            SGAdicEmple->SetColWidths(1, 400);
        } else {
            PCFiltros->SetBounds(167, PCFiltros->Top(), 416, PCFiltros->Height());
            SGAdicEmple->SetWidth(400);
            SGAdicEmple->SetColWidths(1, 188);
            // Additional filters are offered only when the field list has an employee code column.
            TSConsulta->SetTabVisible(ExisteCodEmpl(nombres1));
            TSContratos->SetTabVisible(true);
            TbsEmpleado->SetTabVisible(!FBoBiEmple);
            GBIndi->SetVisible(true);
        }
    } else {
        TSConsulta->SetTabVisible(false);
    }
    ListBoxO->Clear();
    // Needs the column titles and values of gBoPermiteFiltros in place, as it measures the former
    // and uses the latter to decide which grids count.
    AjustarAncho();
    // FormShow, the event handlers and the checks in FormClose all run inside this call. When it
    // returns mrOk, the criteria have passed those checks or the user has agreed to go on.
    if (ShowModal() != mrOk) return false;

    // The letters are built again from the boxes because Enter accepts the form without going
    // through SpdBttnAceptarClick.
    gStValorIndicador.clear();
    gBoFiltroAdicionalContr = CBAdicContr->Checked();
    gBoFiltroAdicionalEmple = CBAdicEmple->Checked();
    // True when the criterion column is empty in rows 1 to `rows`. A ticked filter with no
    // criterion is switched off below, and the two flags are then read again from the boxes, so
    // the caller is not told of a filter that holds nothing.
    auto allEmpty = [](TStringGrid* grid, int rows) {
        for (int r = 1; r <= rows; ++r)
            if (!grid->Cells(1, r).isEmpty()) return false;
        return true;
    };
    if (gBoFiltroAdicionalContr && allEmpty(SGAdicContr, 20)) CBAdicContr->SetChecked(false);
    if (gBoFiltroAdicionalEmple && allEmpty(SGAdicEmple, 8)) CBAdicEmple->SetChecked(false);
    gBoFiltroAdicionalContr = CBAdicContr->Checked();
    gBoFiltroAdicionalEmple = CBAdicEmple->Checked();
    const auto contr = FiltrosContrato();
    const auto emple = FiltrosEmpleado();
    for (int i = 0; i < 20; ++i)
        *contr[i] = SGAdicContr->Cells(1, i + 1);
    for (int i = 0; i < 8; ++i)
        *emple[i] = SGAdicEmple->Cells(1, i + 1);
    TCheckBox* boxes[] = {CBIndActiA, CBIndActiI, CBIndActiP, CBIndActiJ, CBIndActiB};
    const QString letters = QStringLiteral("AIPJB");
    for (int i = 0; i < 5; ++i)
        if (boxes[i]->Checked()) gStValorIndicador += letters.at(i);
    AsignarSQL(nombres1, clauswhere, N, pStSQL);
    return true;
}

// Collects rows 1 to pInCantidad, stopping at the end of the grid; row 0 holds the titles. The
// cells are taken in the order 1, 2, 3, 0 to match the members of TQbeFila. Both the check on
// closing and the composing of the SQL use it, so they judge the same rows.
QList<TQbeFila> TZQBE::FilasCriterios(int pInCantidad) const {
    QList<TQbeFila> filas;
    for (int r = 1; r <= pInCantidad && r < StringGrid1->RowCount(); ++r)
        filas << TQbeFila{StringGrid1->Cells(1, r), StringGrid1->Cells(2, r), StringGrid1->Cells(3, r),
                          StringGrid1->Cells(0, r)};
    return filas;
}

// Passes both formats: the one from opening time, to recognise untouched masks, and the one now
// chosen, to read typed dates. QbeComponer also stores each criterion in nombres1, which is why
// the next call with the same list shows them again.
void TZQBE::AsignarSQL(TArCamposList& nombres1, bool clauswhere, int CantCampos, QString& pStSQL) {
    pStSQL += QbeComponer(nombres1, clauswhere, FilasCriterios(CantCampos), ListBoxO->ItemList(), gStTabla,
                          FStFormatoSesion, FStFormatoFecha);
}

// Widens the form until the grid columns fit without scrolling. The grids are anchored left and
// right, so they gain the same width as the form. It never makes the form narrower.
void TZQBE::AjustarAncho() {
    // A column is never narrower than its title ("TIPO" is wider than its letters).
    const QFontMetrics titulos(StringGrid1->Table()->font());
    for (int c = 0; c < StringGrid1->ColCount(); ++c)
        StringGrid1->SetColWidths(
            c, qMax(StringGrid1->ColWidths(c), titulos.horizontalAdvance(StringGrid1->Cells(c, 0)) + 12));
    // The width still missing: 506 of columns in a grid of 440 gives 66. A negative result means
    // the columns fit, and the last test then leaves the form alone.
    int falta = StringGrid1->ColumnsWidth() - StringGrid1->Width();
    if (gBoPermiteFiltros)
        for (TStringGrid* grid : {SGAdicContr, SGAdicEmple})
            falta = qMax(falta, grid->ColumnsWidth() - grid->Width());
    constexpr int kMarco = 16; // the window's frame, drawn outside its bounds
    // Stops at the screen's work area. A form of 640 that lacks 66 on a work area of 1024 gets
    // min(706, 1008) = 706.
    const int ancho = qMin(Width() + falta, Screen->WorkAreaWidth() - kMarco);
    if (ancho > Width()) SetBounds(Left(), Top(), ancho, Height());
}

// Puts the caller's additional filters into the grids. It also empties the labels in column 0,
// which FormShow writes again when the form appears.
void TZQBE::CargarFiltros() {
    for (int r = 1; r < SGAdicContr->RowCount(); ++r)
        SGAdicContr->SetCells(0, r, QString());
    for (int r = 1; r < SGAdicEmple->RowCount(); ++r)
        SGAdicEmple->SetCells(0, r, QString());
    const auto contr = FiltrosContrato();
    const auto emple = FiltrosEmpleado();
    // Values are loaded only for a filter that is switched on; the members of a switched-off
    // filter are not shown.
    if (gBoFiltroAdicionalContr)
        for (int i = 0; i < 20; ++i)
            SGAdicContr->SetCells(1, i + 1, *contr[i]);
    if (gBoFiltroAdicionalEmple)
        for (int i = 0; i < 8; ++i)
            SGAdicEmple->SetCells(1, i + 1, *emple[i]);
}

// Runs from ShowModal, after MostrarQBE has filled the criteria, and so touches only titles,
// labels, menus and focus. Starting in Edit1 lets the user search for a field by typing at once.
void TZQBE::FormShow(TComponent*) {
    PageControl1->SetActivePage(TSGeneral);
    for (TStringGrid* grid : {StringGrid1, SGAdicContr, SGAdicEmple})
        grid->SetPopupMenu(PppMnExpresiones);
    Edit1->SetFocus();
    for (TStringGrid* grid : {SGAdicContr, SGAdicEmple}) {
        grid->SetCells(0, 0, QStringLiteral("DESCRIPCION"));
        grid->SetCells(1, 0, QStringLiteral("EXPRESION QBE"));
    }
    for (int i = 0; i < kEtiquetasContrato.size(); ++i)
        SGAdicContr->SetCells(0, i + 1, kEtiquetasContrato.at(i));
    for (int i = 0; i < kEtiquetasEmpleado.size(); ++i)
        SGAdicEmple->SetCells(0, i + 1, kEtiquetasEmpleado.at(i));
}

void TZQBE::FormKeyPress(TComponent*, QChar& Key) {
    if (Key == QChar(13)) {
        // Clearing the key keeps the focused control from handling Enter as well. Setting the
        // result leads to the same closing checks as the button, but gBoConfirmar stays armed
        // because SpdBttnAceptarClick is not run.
        Key = QChar(0);
        SetModalResult(mrOk);
    }
}

// True when no row of the main grid holds a criterion. An untouched date mask counts as blank, but
// the text is not trimmed, so a cell with a single space counts as filled. The additional filter
// grids are not looked at.
bool TZQBE::CriteriosVacios() const {
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        const QString k = StringGrid1->Cells(1, r);
        if (!k.isEmpty() && k != FStFormatoSesion) return false;
    }
    return true;
}

// Decides whether an accepted form may really close; a cancelled one passes at once. Setting
// caNone keeps the dialog open with everything typed. The restriction comes first because it
// allows no answer, then the question about an unfiltered query, then the list of refused
// criteria.
void TZQBE::FormClose(TComponent*, TCloseAction& Action) {
    if (ModalResult() != mrOk) return;
    if (gBoRestringir && CriteriosVacios()) {
        Application->MessageBox(QStringLiteral("Query Restringido a Filtrar Siempre"), QString(),
                                MB_ICONWARNING);
        Action = caNone;
        return;
    }
    // The conditions are tested from left to right, so the question appears only when confirmation
    // is armed and the grid is blank.
    if (gBoConfirmar && CriteriosVacios() &&
        Application->MessageBox(QStringLiteral("Consulta Todos los Registros ?"), QString(),
                                MB_ICONQUESTION | MB_YESNO) == IDNO) {
        Action = caNone;
        return;
    }
    // A criterion that is not a condition is left out of the query: the user decides whether
    // rows unfiltered by it are what was asked for.
    QStringList rechazados = QbeRechazados(FilasCriterios(StringGrid1->RowCount() - 1), FStFormatoSesion);
    // Adds the refused criteria of one additional grid as "label: criterion", the form
    // QbeRechazados uses for the main grid. Column i is checked against row i + 1, and a grid
    // whose box is not ticked is skipped.
    const auto adicionales = [&rechazados](TCheckBox* activo, TStringGrid* grid, const auto& columnas) {
        if (!activo->Checked()) return;
        for (int i = 0; i < int(columnas.size()) && i + 1 < grid->RowCount(); ++i)
            if (QbeFiltroAdicionalRechazado(QString::fromLatin1(columnas[i]), grid->Cells(1, i + 1)))
                rechazados << grid->Cells(0, i + 1) + QStringLiteral(": ") + Trim(grid->Cells(1, i + 1));
    };
    if (gBoPermiteFiltros) {
        adicionales(CBAdicContr, SGAdicContr, kColumnasContrato);
        adicionales(CBAdicEmple, SGAdicEmple, kColumnasEmpleado);
    }
    // Answering no returns to the dialog so that the criteria can be corrected. Answering yes lets
    // it close, and QbeComponer then adds nothing for the refused rows.
    if (!rechazados.isEmpty() &&
        Application->MessageBox(
            QStringLiteral("Estos criterios no son condiciones válidas y no se aplicarán:\r\n") +
                rechazados.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nDesea continuar?"),
            QString(), MB_ICONWARNING | MB_YESNO) == IDNO)
        Action = caNone;
}

// Switches editing for the whole grid according to the column being entered, since the option
// belongs to the grid and not to a cell. The type and SQL column must stay as the caller gave them
// because the condition is built from them. The filter grids have only two columns and stay
// editable.
void TZQBE::StringGrid1SelectCell(TComponent* Sender, int ACol, int, bool&) {
    auto* grid = qobject_cast<TStringGrid*>(Sender);
    if (!grid) return;
    if (ACol == 2 || ACol == 3)
        grid->SetOptions(kGridReadOnly);
    else
        grid->SetOptions(kGridReadOnly | goEditing);
}

// Applies the rule again for the current cell, so that the option matches it even when a click
// does not change the selection.
void TZQBE::StringGrid1Click(TComponent* Sender) {
    auto* grid = qobject_cast<TStringGrid*>(Sender);
    if (!grid) return;
    bool can = true;
    StringGrid1SelectCell(grid, grid->Col(), grid->Row(), can);
}

// In the criterion cell a double click appends the row's SQL column name, which helps when writing
// expressions. That needs column 3, so it applies only to grids with more than three columns. In
// the type cell of a "D" row it opens the date control. The title row is ignored.
void TZQBE::StringGrid1DblClick(TComponent* Sender) {
    auto* grid = qobject_cast<TStringGrid*>(Sender);
    if (!grid || grid->Row() < 1) return;
    if (grid->Col() == 1 && grid->ColCount() > 3)
        grid->SetCells(1, grid->Row(), grid->Cells(1, grid->Row()) + grid->Cells(3, grid->Row()));
    else if (grid->Col() == 2 && grid == StringGrid1 && grid->Cells(2, grid->Row()) == QLatin1String("D"))
        ZsFchQBE->Click();
}

void TZQBE::StringGrid1MouseMove(TComponent* Sender, TShiftState, int X, int Y) {
    auto* grid = qobject_cast<TStringGrid*>(Sender);
    if (!grid) return;
    // The mouse position is relative to the table, but columnAt and rowAt expect viewport
    // coordinates. Both give -1 outside the cells, which ends in the general hint.
    const QPoint at = grid->Table()->viewport()->mapFrom(grid->Table(), QPoint(X, Y));
    const int col = grid->Table()->columnAt(at.x());
    const int row = grid->Table()->rowAt(at.y());
    if (col == 0 && row >= 0) {
        grid->SetHint(grid->Cells(0, row));
        QToolTip::showText(grid->Table()->mapToGlobal(QPoint(X, Y)), grid->Hint(), grid->Table());
    } else {
        grid->SetHint(kHintGrilla);
    }
}

void TZQBE::Edit1Change(TComponent*) {
    BuscarDescripcion();
}

// Goes to the first row whose description contains the typed text, ignoring case. Empty text is
// contained in any description, so clearing the box returns to row 1; with no match the selection
// stays where it is.
void TZQBE::BuscarDescripcion() {
    const QString text = LowerCase(Edit1->Text());
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        if (!LowerCase(StringGrid1->Cells(0, r)).contains(text)) continue;
        bool can = true;
        // Sets the options for column 1 before moving there, so that the found criterion can be
        // typed in at once.
        StringGrid1SelectCell(StringGrid1, 1, r, can);
        StringGrid1->Table()->scrollToItem(StringGrid1->Table()->item(r, 1),
                                           QAbstractItemView::PositionAtTop);
        StringGrid1->SelectCell(1, r);
        return;
    }
}

void TZQBE::ZsCmbCodigo1Change(TComponent*) {
    const int index = ZsCmbCodigo1->ItemIndex();
    if (index < 0 || index >= ZsCmbCodigo1->Codigos()->Count() || StringGrid1->Row() < 1) return;
    StringGrid1->SetCells(1, StringGrid1->Row(), ZsCmbCodigo1->Codigos()->Strings(index));
}

// Finds the grid the menu should act on. The focus may be on the grid, on its table or on an
// editor inside the table, so all three are tested; when none has it, the main grid is used.
TStringGrid* TZQBE::GrillaActiva() const {
    for (TStringGrid* grid : {StringGrid1, SGAdicContr, SGAdicEmple})
        if (grid->Focused() || grid->Table()->hasFocus() ||
            grid->Table()->isAncestorOf(QApplication::focusWidget()))
            return grid;
    return StringGrid1;
}

// Appends the operator text to the current criterion: a cell with "5" becomes "5 or " after
// choosing the "or" entry. Items that are not at the top level of the menu give -1 and are
// ignored.
void TZQBE::PruebaToken1Click(TComponent* Sender) {
    auto* item = qobject_cast<TMenuItem*>(Sender);
    const int index = item ? PppMnExpresiones->Items()->IndexOf(item) : -1;
    if (index < 0 || index >= kFragmentosQBE.size()) return;
    TStringGrid* grid = GrillaActiva();
    if (grid->Row() < 1) return;
    // An open in-place editor holds the text being typed: it takes the fragment, caret at the end.
    QLineEdit* editor = grid->Table()->viewport()->findChild<QLineEdit*>();
    // Qt hides a closed editor and deletes it a little later, so one may still be found after
    // editing has ended. Only a visible editor holds text newer than the cell.
    const bool editing = editor && editor->isVisible();
    const QString criterio =
        (editing ? editor->text() : grid->Cells(1, grid->Row())) + kFragmentosQBE.at(index);
    // The cell and the open editor get the same text. If only the cell were changed, the editor
    // would write its old text over it on closing.
    grid->SetCells(1, grid->Row(), criterio);
    if (editing) {
        editor->setText(criterio);
        editor->end(false);
    }
}

// Changes the format for dates typed or picked from now on. FStFormatoSesion keeps its value, so
// masks already in the cells are still recognised. The "&" is removed because a menu caption may
// carry an access key mark.
void TZQBE::SetupFechaQBEClick(TComponent* Sender) {
    if (auto* item = qobject_cast<TMenuItem*>(Sender)) FStFormatoFecha = QString(item->Caption()).remove('&');
}

// Writes the chosen date into the current row in the current format. An empty cell or a mask gets
// the bare date, such as 15/01/2024; a cell with ">" becomes "> '15/01/2024'", with apostrophes
// because it is now part of an expression.
void TZQBE::ZsFchQBEClick(TComponent*) {
    if (ZsFchQBE->Fecha() == QLatin1String("Unknown") || StringGrid1->Row() < 1) return;
    QDate date;
    if (!TryStrToDate(ZsFchQBE->Fecha(), date)) return;
    const QString D = FormatDateTime(FStFormatoFecha, date);
    const int r = StringGrid1->Row();
    if (Trim(StringGrid1->Cells(1, r)) == FStFormatoSesion) StringGrid1->SetCells(1, r, QString());
    const QString criterio = Trim(StringGrid1->Cells(1, r));
    StringGrid1->SetCells(1, r, criterio.isEmpty() ? D : StringGrid1->Cells(1, r) + " '" + D + "'");
}

// Adds the current row's column to the ordering with the direction chosen in RdGrpOrden. A column
// already listed is not added again, even with the other direction; RdGrpOrdenClick is the way to
// change it.
void TZQBE::SpdBtnCriterioClick(TComponent*) {
    if (StringGrid1->Row() < 1) return;
    const QString column = StringGrid1->Cells(3, StringGrid1->Row());
    if (column.isEmpty()) return;
    // Compared by the item's column part, so that long (qualified) columns are not added twice either.
    for (const QString& item : ListBoxO->ItemList())
        if (item.section(QStringLiteral(" - "), 0, 0) == column) return;
    ListBoxO->Items()->Add(column + (RdGrpOrden->ItemIndex() == 1 ? " - DESC" : " - ASC"));
}

// Rewrites the direction of the selected ordering item. " - ASC" has 6 characters and " - DESC"
// has 7, so "COD - ASC", 9 long, is cut to its first 3 and becomes "COD - DESC". An item that
// already has the direction is written back as it is.
void TZQBE::RdGrpOrdenClick(TComponent*) {
    const int index = ListBoxO->ItemIndex();
    if (index < 0) return;
    QString item = ListBoxO->Items()->Strings(index);
    if (RdGrpOrden->ItemIndex() == 1) {
        if (item.contains(QLatin1String("- ASC"))) item = Copy(item, 1, Length(item) - 6) + " - DESC";
    } else if (item.contains(QLatin1String("- DESC"))) {
        item = Copy(item, 1, Length(item) - 7) + " - ASC";
    }
    ListBoxO->Items()->SetStrings(index, item);
    ListBoxO->SetItemIndex(index);
}

void TZQBE::SpbArribaClick(TComponent*) {
    const int index = ListBoxO->ItemIndex();
    if (index <= 0) return;
    ListBoxO->Items()->Exchange(index, index - 1);
    // The selection follows the moved item, so that repeated clicks carry the same column further
    // up.
    ListBoxO->SetItemIndex(index - 1);
}

void TZQBE::SpbAbajoClick(TComponent*) {
    const int index = ListBoxO->ItemIndex();
    if (index < 0 || index + 1 >= ListBoxO->Count()) return;
    ListBoxO->Items()->Exchange(index, index + 1);
    ListBoxO->SetItemIndex(index + 1);
}

void TZQBE::SpdBttnBorradoClick(TComponent*) {
    const int index = ListBoxO->ItemIndex();
    if (index >= 0) ListBoxO->Items()->Delete(index);
}

// Accepts from either page. The ticked boxes are examined before the result is set, because
// FormClose reads gBoConfirmar. Dropping that flag does not lift gBoRestringir, which still
// demands a criterion in the main grid.
void TZQBE::SpdBttnAceptarClick(TComponent*) {
    gStValorIndicador.clear();
    TCheckBox* boxes[] = {CBIndActiA, CBIndActiI, CBIndActiP, CBIndActiJ, CBIndActiB};
    const QString letters = QStringLiteral("AIPJB");
    for (int i = 0; i < 5; ++i)
        if (boxes[i]->Checked()) gStValorIndicador += letters.at(i);
    if (CBAdicContr->Checked() || CBAdicEmple->Checked() || !gStValorIndicador.isEmpty())
        gBoConfirmar = false;
    SetModalResult(mrOk);
}

void TZQBE::SpdBttnCancelarClick(TComponent*) {
    SetModalResult(mrCancel);
}

void TZQBE::SpdBttnLimpiarClick(TComponent*) {
    LimpiarCriterios();
    LimpiarFiltros();
}

// Date rows get their mask back instead of being emptied. It must be the format from opening time,
// as any other text would count as a typed criterion in CriteriosVacios.
void TZQBE::LimpiarCriterios() {
    for (int r = 1; r < StringGrid1->RowCount(); ++r)
        StringGrid1->SetCells(1, r,
                              StringGrid1->Cells(2, r) == QLatin1String("D") ? FStFormatoSesion : QString());
}

void TZQBE::LimpiarFiltros() {
    for (TCheckBox* box :
         {CBIndActiA, CBIndActiI, CBIndActiP, CBIndActiJ, CBIndActiB, CBAdicContr, CBAdicEmple})
        box->SetChecked(false);
    for (TStringGrid* grid : {SGAdicContr, SGAdicEmple})
        for (int r = 1; r < grid->RowCount(); ++r)
            grid->SetCells(1, r, QString());
}

// Matches a filter grid to its box. Unticking discards the criteria typed in the grid, so that a
// disabled grid holds none when MostrarQBE reads the rows back.
void TZQBE::ActivarFiltro(TCheckBox* box, TStringGrid* grid) {
    if (box->Checked()) {
        grid->SetColor(clInfoBk);
        grid->SetEnabled(true);
        grid->SetOptions(kGridReadOnly | goEditing);
        grid->SetPopupMenu(PppMnExpresiones);
    } else {
        grid->SetColor(clBtnFace);
        grid->SetEnabled(false);
        for (int r = 1; r < grid->RowCount(); ++r)
            grid->SetCells(1, r, QString());
    }
}

void TZQBE::CBAdicContrClick(TComponent*) {
    ActivarFiltro(CBAdicContr, SGAdicContr);
}
void TZQBE::CBAdicEmpleClick(TComponent*) {
    ActivarFiltro(CBAdicEmple, SGAdicEmple);
}

// Queries are kept apart by FNameOwner, so each calling class sees only its own. The folder may
// not exist until the first query is saved.
QString TZQBE::CarpetaConsultas() const {
    return SuitePath(QStringLiteral("c:\\Tesmar\\Consultas\\") + FNameOwner);
}

QString TZQBE::ArchivoConsulta(const QString& nombre) const {
    return IncludeTrailingPathDelimiter(CarpetaConsultas()) + nombre + ".zqb";
}

// The data is set before the caption on purpose: the itemChanged connection compares the two and
// would take a caption without matching data for a rename. Picture 0 marks a query that is not
// loaded.
void TZQBE::AgregarConsulta(const QString& caption) {
    TListItem* item = LstVwConsulta->Items()->Add();
    item->SetData(caption);
    item->SetCaption(caption);
    item->SetImageIndex(0);
}

// Fills the list from the folder in name order and restarts the counter from the number of files.
// A missing folder simply gives an empty list.
void TZQBE::SetupConsultas() {
    LstVwConsulta->Items()->Clear();
    FConsultas = 0;
    const QString folder = CarpetaConsultas();
    if (!DirectoryExists(folder)) return;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.zqb")}, QDir::Files, QDir::Name);
    // Removes the four characters of ".zqb", which ArchivoConsulta adds again: "SQL001.zqb" is
    // listed as "SQL001".
    for (const QString& file : files)
        AgregarConsulta(file.left(file.size() - 4));
    FConsultas = quint16(files.size());
}

// Gives picture 1 to the loaded query and picture 0 to the others. A null item leaves none marked.
void TZQBE::MarcarCargada(TListItem* item) {
    for (int i = 0; i < LstVwConsulta->Items()->Count(); ++i)
        LstVwConsulta->Items()->Item(i)->SetImageIndex(0);
    if (item) item->SetImageIndex(1);
}

void TZQBE::LstVwConsultaClick(TComponent*) {
    TListItem* item = LstVwConsulta->ItemFocused();
    MarcarCargada(item);
    if (item) VisualizaConsulta(item->Caption());
}

// Renames the query's file after its caption was edited. It runs with FRenombrando set, so its own
// changes to the item do not start another rename. A refusal puts the old caption back before
// throwing, which keeps the list in step with the files.
void TZQBE::LstVwConsultaEdited(TComponent*, TListItem* Item, QString& S) {
    MarcarCargada(nullptr);
    const QString oldName = Item->Data().toString();
    const QString newName = Trim(S);
    auto refuse = [&](const QString& message) {
        Item->SetCaption(oldName);
        throw EInOutError(message);
    };
    // The new name stays a file of this folder.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName.contains(QLatin1Char('\\')) ||
        newName == QLatin1String(".") || newName == QLatin1String(".."))
        refuse(QStringLiteral("Nombre de consulta no válido: ") + S);
    // The existence test comes first, so RenameFile is not tried when another query already has
    // the name and that query is not overwritten.
    if (FileExists(ArchivoConsulta(newName)) ||
        !RenameFile(ArchivoConsulta(oldName), ArchivoConsulta(newName)))
        refuse(QStringLiteral("No se pudo renombrar la consulta ") + oldName);
    // The data must follow the file name, since deleting and the next rename find the file through
    // it. The caption is set as well because the name was trimmed.
    Item->SetData(newName);
    Item->SetCaption(newName);
}

// Saves the current criteria and ordering as a new query named from the counter: with 4 queries it
// becomes "SQL005". The folder is created first so that the ini file has a place to be written.
void TZQBE::SpdBttnNuevaClick(TComponent*) {
    ++FConsultas;
    ForceDirectories(CarpetaConsultas());
    const QString caption = "SQL" + FormatFloat(QStringLiteral("000"), FConsultas);
    AgregarConsulta(caption);
    GuardarExpresion(caption);
    GuardarOrdenamiento(caption);
}

// Stores each non-empty criterion under its SQL column name, so loading does not depend on row
// order. Line breaks are turned into blanks because an ini value takes a single line. Untouched
// date masks are stored too, and VisualizaConsulta deals with them.
void TZQBE::GuardarExpresion(const QString& pStFileName) {
    TIniFile ini(ArchivoConsulta(pStFileName));
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        const QString k = StringGrid1->Cells(1, r);
        if (k.isEmpty()) continue;
        ini.WriteString(QStringLiteral("SQL"), StringGrid1->Cells(3, r), SinSaltos(Trim(k)));
    }
}

// The keys are the positions "0", "1" and so on, which keeps the priority when VisualizaConsulta
// reads the section back.
void TZQBE::GuardarOrdenamiento(const QString& pStFileName) {
    TIniFile ini(ArchivoConsulta(pStFileName));
    for (int i = 0; i < ListBoxO->Count(); ++i)
        ini.WriteString(QStringLiteral("ORDER"), IntToStr(i), ListBoxO->Items()->Strings(i));
}

// Replaces the criteria and the ordering with those of a saved query. Every row is written, so a
// column without a stored value ends up empty instead of keeping what was typed.
void TZQBE::VisualizaConsulta(const QString& pStFileName) {
    ListBoxO->Clear();
    TIniFile ini(ArchivoConsulta(pStFileName));
    for (int r = 1; r < StringGrid1->RowCount(); ++r) {
        const QString key = StringGrid1->Cells(3, r);
        // A stored mask may be in a format other than the current one. It is rewritten in the file
        // as well: "mm/dd/yyyy" becomes "dd/mm/yyyy" when that is in use. Real criteria are not
        // masks and stay as they are.
        if (StringGrid1->Cells(2, r) == QLatin1String("D")) {
            const QString value = ini.ReadString(QStringLiteral("SQL"), key, QString());
            if (QbeEsMascaraFecha(value) && Trim(value) != Trim(FStFormatoFecha))
                ini.WriteString(QStringLiteral("SQL"), key, Trim(FStFormatoFecha));
        }
        QString value = ini.ReadString(QStringLiteral("SQL"), key, QString());
        // A value with line breaks is joined into one line and written back, so the file then
        // holds the same text as the cell.
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) {
            value = SinSaltos(value);
            ini.WriteString(QStringLiteral("SQL"), key, value);
        }
        StringGrid1->SetCells(1, r, value);
    }
    TStringList keys;
    ini.ReadSection(QStringLiteral("ORDER"), keys);
    for (int i = 0; i < keys.Count(); ++i)
        ListBoxO->Items()->Add(ini.ReadString(QStringLiteral("ORDER"), keys.Strings(i), QString()));
}

// Moves to the neighbouring query and loads it. With nothing focused it starts at the first one;
// at either end there is no target, and the current query stays.
void TZQBE::SpdBttnAnteriorClick(TComponent* Sender) {
    LstVwConsulta->SetFocus();
    TListItem* focused = LstVwConsulta->ItemFocused();
    TListItem* target = nullptr;
    if (!focused) {
        target = LstVwConsulta->Items()->Count() > 0 ? LstVwConsulta->Items()->Item(0) : nullptr;
    } else {
        const int i = focused->Index();
        if (Sender == SpdBttnAnterior && i > 0) target = LstVwConsulta->Items()->Item(i - 1);
        if (Sender != SpdBttnAnterior && i + 1 < FConsultas && i + 1 < LstVwConsulta->Items()->Count())
            target = LstVwConsulta->Items()->Item(i + 1);
    }
    if (!target) return;
    target->SetFocused(true);
    target->SetSelected(true);
    // Called directly so that moving with the buttons marks and loads the query just as a click on
    // it does.
    LstVwConsultaClick(LstVwConsulta);
}

bool TZQBE::BorraConsulta(const QString& pStFileName) {
    return DeleteFile(ArchivoConsulta(pStFileName));
}

void TZQBE::SpdBttnBorraConsultaClick(TComponent*) {
    TListItem* item = LstVwConsulta->ItemFocused();
    // The file goes first: if it cannot be deleted, the item stays listed and the counter is not
    // changed. The name comes from the item's data, not from the caption.
    if (!item || !BorraConsulta(item->Data().toString())) return;
    --FConsultas;
    item->Delete();
}

// Only opens the caption for editing. The rename itself happens when the edit ends, through the
// itemChanged connection made in the constructor.
void TZQBE::Renombrar1Click(TComponent*) {
    if (TListItem* item = LstVwConsulta->ItemFocused())
        LstVwConsulta->TreeWidget()->editItem(item->WidgetItem(), 0);
}

void TZQBE::Borrar1Click(TComponent* Sender) {
    SpdBttnBorraConsultaClick(Sender);
}

void TZQBE::Image2Click(TComponent*) {}
