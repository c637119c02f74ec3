// The Tools menu, the pictures of the toolbar and menus, query by example from the menu, the
// e-mail library, help, the calculator and the process-variable dialog of the master form.

#include "module/framework/Ugnnorma.h"

#include "module/controls/UTesmarDBgrid.h"
#include "module/dialogs/UDlgDigiflags.h"
#include "module/framework/LibreriasZel.h"
#include "module/host/Gn_globa.h"
#include "module/notes/ZNotas.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/TColumn.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/ButtonGlyph.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TMainMenu.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TScrollBox.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolButton.h"
#include "suite/ZelError/ZelEntryPoints.h"

#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QPainter>
#include <QStandardPaths>

namespace {

/// A toolbar picture of two states: the picture as it is and, beside it, its greyed look.
TBitmap DosEstados(const QString& pStNombre) {
    // Builds a strip twice as wide as the loaded picture. One of 16 by 16 pixels gives a strip of
    // 32 by 16, with the normal look drawn at x = 0 and the greyed look at x = 16. The two halves
    // must be equally wide, because the button is later told that its glyph holds two pictures.
    const TBitmap arriba = LoadBitmapResource(pStNombre);
    const QImage normal = arriba.Image();
    const QImage apagado = GlyphImage(arriba, 1, bsDisabled);
    QImage tira(normal.width() * 2, normal.height(), QImage::Format_ARGB32);
    // The strip is filled with the picture's own transparent colour before anything is drawn, so
    // pixels that either drawing leaves clear show that colour and not whatever a new image
    // happens to hold.
    tira.fill(ColorToQColor(arriba.TransparentColor()));
    QPainter p(&tira);
    p.drawImage(0, 0, normal);
    p.drawImage(normal.width(), 0, apagado);
    // Painting has to end before the image is handed to TBitmap; a painter still active on it
    // would hold on to the image.
    p.end();
    return TBitmap(tira);
}

// The strip from DosEstados and the count of two belong together: with a count of one the button
// would show both looks side by side as a single picture.
void Dibujo(TSpeedButton* pBoton, const QString& pStNombre) {
    pBoton->SetGlyph(DosEstados(pStNombre));
    pBoton->SetNumGlyphs(2);
}

// The item's bitmap is changed in place, which the item can't notice by itself, so BitmapChanged
// has to follow the assignment.
void Dibujo(TMenuItem* pItem, const QString& pStNombre) {
    pItem->Bitmap()->Assign(LoadBitmapResource(pStNombre));
    pItem->BitmapChanged();
}

// Creates an entry owned by pOwner and appends it to pPadre, so the order of the calls is the
// order on screen. An empty name leaves the entry unnamed, as separators and rebuilt rows need
// since several of them exist at once; an empty picture name skips the picture. The item is
// returned so that callers can attach OnClick.
TMenuItem* Item(TComponent* pOwner, TMenuItem* pPadre, const QString& pStNombre, const QString& pStCaption,
                const QString& pStDibujo = QString()) {
    auto* item = new TMenuItem(pOwner);
    if (!pStNombre.isEmpty()) item->SetName(pStNombre);
    item->SetCaption(pStCaption);
    if (!pStDibujo.isEmpty()) Dibujo(item, pStDibujo);
    pPadre->Add(item);
    return item;
}


} // namespace

// -- pictures ---------------------------------------------------------------------------------

void TfrmFormaMaestro::ImagenesBarra() {
    // Pairs each button with the name of its picture resource. The loop below makes the greyed
    // half itself through DosEstados, so these resources hold a single picture.
    const std::pair<TSpeedButton*, const char*> botones[] = {
        {SpdBttnCorreo, "correo"},  {SpeedButton2, "copiar"},           {SpeedButton4, "pegar"},
        {spbReporte, "printer"},    {spbPreview, "presentacion"},       {SpeedButton1, "lista"},
        {SpdBttnGraph, "graficas"}, {SpdBttnReportes, "reportes"},      {SpBAyuda, "word"},
        {SpExportaExcel, "excel"},  {spAccessExport, "TZAccessExport"},
    };
    for (const auto& [boton, dibujo] : botones)
        Dibujo(boton, QString::fromLatin1(dibujo));
    // This picture goes to the button as loaded, without DosEstados, yet the count is still two:
    // the resource itself has to carry both states side by side.
    SpFiltroFecha->SetGlyph(LoadBitmapResource(QStringLiteral("Fecha")));
    SpFiltroFecha->SetNumGlyphs(2);
}

// Gives the fixed menu entries their pictures and fills the image list of the toolbar. It works on
// items that exist already; entries made by ConstruirHerramientas receive theirs from Item.
void TfrmFormaMaestro::PrepararImagenes() {
    const std::pair<TMenuItem*, const char*> items[] = {
        {Imprimir3, "presentacion"}, {PrepararPgina1, "confprint"},
        {Imprimir1, "printer"},      {Cortar1, "cortar"},
        {Copiar1, "copiar"},         {Pegar1, "pegar"},
        {QBE1, "tinyqbe"},           {Tabla1, "lista"},
        {Ayuda1, "ayuda"},
    };
    for (const auto& [item, dibujo] : items)
        Dibujo(item, QString::fromLatin1(dibujo));
    // Emptying the list first keeps the filter picture at index 0 if this runs again; otherwise a
    // second copy would be added behind it.
    ImageList1->Clear();
    ImageList1->Add(LoadBitmapResource(QStringLiteral("EJECFILTRO")));
    ToolBar1->SetImages(ImageList1);
    // The button is redrawn after the toolbar has its list, so the picture appears at once.
    TBtnFiltro->Refresh();
}

// -- Tools menu -------------------------------------------------------------------------------

void TfrmFormaMaestro::ConstruirHerramientas() {
    // An entry under Correo1 is the sign that the menu was built. Without this test a second call
    // would append the same named items again and make the members point to the new ones.
    if (Correo1->Count() > 0) return; // built once
    Correo2 =
        Item(this, Correo1, QStringLiteral("Correo2"), QStringLiteral("&Correo"), QStringLiteral("correo"));
    Correo2->OnClick = [this](TComponent* s) { Correo2Click(s); };
    Item(this, Correo1, QString(), QStringLiteral("-"));
    Reportes1 = Item(this, Correo1, QStringLiteral("Reportes1"), QStringLiteral("&Reportes"),
                     QStringLiteral("reportes"));
    Graficas1 = Item(this, Correo1, QStringLiteral("Graficas1"), QStringLiteral("&Graficas"),
                     QStringLiteral("graficas"));
    CombinacionWord1 = Item(this, Correo1, QStringLiteral("CombinacionWord1"),
                            QStringLiteral("Combinación con &Word"), QStringLiteral("word"));
    // Each stored sub-menu is tied to the toolbar button that does the same work, so the loop can
    // copy the button's state to the menu.
    const std::pair<TMenuItem*, TSpeedButton*> almacenados[] = {
        {Reportes1, SpdBttnReportes}, {Graficas1, SpdBttnGraph}, {CombinacionWord1, SpBAyuda}};
    for (const auto& [menu, boton] : almacenados) {
        // With false no query is run: the sub-menu gets its three fixed entries now, and the
        // stored rows are read later by the three ConstruirMenu methods that pass true.
        MenuAlmacenado(menu, false);
        // The state is copied at this moment and isn't linked, so a button enabled or disabled
        // later doesn't change the menu entry.
        menu->SetEnabled(boton->Enabled());
    }
    Item(this, Correo1, QString(), QStringLiteral("-"));
    SumatoriaColumna1 = Item(this, Correo1, QStringLiteral("SumatoriaColumna1"),
                             QStringLiteral("&Sumatoria Columna"), QStringLiteral("sumatoria"));
    SumatoriaColumna1->OnClick = [this](TComponent* s) { SumatoriaColumna1Click(s); };
    Calculadora1 = Item(this, Correo1, QStringLiteral("Calculadora1"), QStringLiteral("Calculadora"),
                        QStringLiteral("calculadora"));
    Calculadora1->OnClick = [this](TComponent* s) { CalculadoraClick(s); };

    // The parent of the text export entry is the export sub-menu, so Excel and Access are appended
    // beside it without needing that sub-menu's own name.
    TMenuItem* exportar = Texto1->Parent();
    ExportarExcel1 = Item(this, exportar, QStringLiteral("ExportarExcel1"),
                          QStringLiteral("&Exportar a Excel"), QStringLiteral("excel"));
    // The entry presses the toolbar button and doesn't call a handler directly. The button's
    // OnClick is looked up at the click, so InstalarSalidas may run before or after this menu is
    // built.
    ExportarExcel1->OnClick = [this](TComponent*) { SpExportaExcel->Click(); };
    ExportarExcel1->SetEnabled(SpExportaExcel->Enabled());
    ExportarAccess1 = Item(this, exportar, QStringLiteral("ExportarAccess1"),
                           QStringLiteral("Exportar a MS Acces&s"), QStringLiteral("TZAccessExport"));
    ExportarAccess1->OnClick = [this](TComponent*) { spAccessExport->Click(); };
    ExportarAccess1->SetEnabled(spAccessExport->Enabled());

    // The Tools menu carries the calculator.
    zzz1->SetVisible(false);
    N1->SetVisible(false);
}

// Rebuilds one sub-menu from nothing: insert, delete and edit first, then a separator and one
// entry per row of the query. pStCodigo and pStNombre name the columns shown in the caption, and
// pAbrir handles a click on each of those rows.
void TfrmFormaMaestro::ConstruirMenuAlmacenado(TMenuItem* pMenu, const QString& pStSql,
                                               const QString& pStParametro, const QString& pStCodigo,
                                               const QString& pStNombre, TSpeedButton* pInsertar,
                                               const TNotifyEvent& pEliminar, const TNotifyEvent& pEditar,
                                               const TNotifyEvent& pAbrir) {
    pMenu->Clear();
    TMenuItem* insertar = Item(this, pMenu, QString(), QStringLiteral("&Insertar"));
    // Inserting goes through the toolbar button, so the menu and the button run the same handler.
    insertar->OnClick = [pInsertar](TComponent*) { pInsertar->Click(); };
    Item(this, pMenu, QString(), QStringLiteral("&Eliminar"))->OnClick = pEliminar;
    Item(this, pMenu, QString(), QStringLiteral("E&ditar"))->OnClick = pEditar;
    // An empty query text is how MenuAlmacenado asks for the fixed entries alone; the shared
    // dataset isn't touched then.
    if (pStSql.isEmpty()) return;
    // CdsTemporal is shared with Ayuda1Click. It is closed and its text emptied both before use
    // and on the way out, so one user's query never lingers for the next.
    auto limpiar = [this] {
        CdsTemporal->Close();
        CdsTemporal->SetCommandText(QString());
    };
    limpiar();
    // Tied to leaving the method, so the dataset is also released when opening the query raises an
    // exception.
    TOnExit restore([&] { limpiar(); });
    CdsTemporal->SetCommandText(pStSql);
    // The rows are limited to those stored for the current program. The parameter exists once the
    // command text is set, so the text comes first.
    CdsTemporal->Params().ParamByName(pStParametro).SetAsString(gStPrograma);
    CdsTemporal->Open();
    // The separator is added when rows follow it, so an empty result doesn't end the menu with a
    // bare line.
    if (!CdsTemporal->IsEmpty()) Item(this, pMenu, QString(), QStringLiteral("-"));
    // The caption carries the key, because the click handler receives nothing but the item. Code
    // 12 with the name Ventas becomes "&12 Ventas", and CodigoDeMenu later reads 12 back from it.
    // Code, blank and name must keep this order.
    for (; !CdsTemporal->Eof(); CdsTemporal->Next())
        Item(this, pMenu, QString(),
             QStringLiteral("&") + Trim(CdsTemporal->FieldByName(pStCodigo)->AsString()) +
                 QStringLiteral(" ") + Trim(CdsTemporal->FieldByName(pStNombre)->AsString()))
            ->OnClick = pAbrir;
}

// Finds the sub-menu by comparing pointers and supplies its table, columns, button and handlers.
// An item that is none of the three is ignored. pMenu must not be null: before the menu is built
// the members may be null too, and a null argument would then match one of them.
void TfrmFormaMaestro::MenuAlmacenado(TMenuItem* pMenu, bool pBoLeer) {
    // Turns a method of the form into an event handler bound to this form, so the branches below
    // can name methods directly.
    auto manejador = [this](void (TfrmFormaMaestro::*metodo)(TComponent*)) -> TNotifyEvent {
        return [this, metodo](TComponent* s) { (this->*metodo)(s); };
    };
    if (pMenu == Reportes1)
        ConstruirMenuAlmacenado(
            Reportes1,
            pBoLeer ? QStringLiteral(" SELECT * FROM GN_DREPO  WHERE UPPER(FOR_DREP) = UPPER(:P_FOR_DREP) ")
                    : QString(),
            QStringLiteral("P_FOR_DREP"), QStringLiteral("RMT_DREP"), QStringLiteral("NOM_DREP"),
            SpdBttnReportes, manejador(&TfrmFormaMaestro::EliminarReportesDinamicos1Click),
            manejador(&TfrmFormaMaestro::EditarReporteDinamicos1Click),
            manejador(&TfrmFormaMaestro::ClickReporteDinamico));
    else if (pMenu == Graficas1)
        ConstruirMenuAlmacenado(
            Graficas1,
            pBoLeer ? QStringLiteral(" SELECT * FROM GN_DGRAF  WHERE FOR_DGRA = :P_FOR_DGRA ") : QString(),
            QStringLiteral("P_FOR_DGRA"), QStringLiteral("RMT_DGRA"), QStringLiteral("NOM_DGRA"),
            SpdBttnGraph, manejador(&TfrmFormaMaestro::Eliminar2Click),
            manejador(&TfrmFormaMaestro::EditarGraficaDinamicaClick),
            manejador(&TfrmFormaMaestro::AbrirGraficaDinamicaClick));
    else if (pMenu == CombinacionWord1)
        ConstruirMenuAlmacenado(
            CombinacionWord1,
            pBoLeer ? QStringLiteral(" SELECT * FROM GN_CWORD  WHERE FOR_CWOR = :P_FOR_CWOR ") : QString(),
            QStringLiteral("P_FOR_CWOR"), QStringLiteral("RMT_CWOR"), QStringLiteral("NOM_CWOR"), SpBAyuda,
            manejador(&TfrmFormaMaestro::EliminarCombinacionWord1Click),
            manejador(&TfrmFormaMaestro::EditarCombinacionWord1Click),
            manejador(&TfrmFormaMaestro::ClickCombinacionWord));
}

// Does nothing until the Tools menu has been built, so the report commands can call it without
// checking. Reading the table again is what makes a new, renamed or deleted report show up in the
// menu.
void TfrmFormaMaestro::ConstruirMenuReportes() {
    if (Reportes1) MenuAlmacenado(Reportes1, true);
}

// The chart commands call this after the library returns; it has the same guard for a menu not
// built yet.
void TfrmFormaMaestro::ConstruirMenuGraficas() {
    if (Graficas1) MenuAlmacenado(Graficas1, true);
}

// Called after merges are created, edited or deleted, with the same guard as the two methods
// above.
void TfrmFormaMaestro::ConstruirMenuWord() {
    if (CombinacionWord1) MenuAlmacenado(CombinacionWord1, true);
}

// -- grid popup -------------------------------------------------------------------------------

void TfrmFormaMaestro::ConstruirPopupGrilla() {
    // Copies the column titles and sorts the copy ignoring case, so the popup reads alphabetically
    // while the grid keeps its own column order. Entries are appended and none removed, so a
    // second call would list the titles twice.
    QStringList titulos;
    for (int i = 0; i < DBGFrm->Columns()->Count(); ++i)
        titulos << DBGFrm->Columns()->Items(i)->Title()->Caption();
    titulos.sort(Qt::CaseInsensitive);
    Item(this, PpMGrilla->Items(), QString(), QStringLiteral("-"));
    for (const QString& t : titulos) {
        TMenuItem* item = Item(this, PpMGrilla->Items(), QString(), t);
        // The entry holds no column index; SetupColumnaGrilla finds the column by its title, which
        // still works after columns have been moved.
        item->OnClick = [this](TComponent* s) { SetupColumnaGrilla(s); };
    }
}

// Selects in the grid the column whose title matches the clicked entry. A sender that isn't a menu
// item is ignored, and a title no longer present leaves the selection as it was.
void TfrmFormaMaestro::SetupColumnaGrilla(TComponent* Sender) {
    auto* item = qobject_cast<TMenuItem*>(Sender);
    if (!item) return;
    QString titulo = Trim(item->Caption());
    // A menu caption may contain the accelerator mark, which the column title lacks. Removing it
    // lets "&Nombre" match "Nombre".
    const int amp = titulo.indexOf(u'&');
    if (amp >= 0) titulo.remove(amp, 1);
    for (int i = 0; i < DBGFrm->Columns()->Count(); ++i)
        if (Trim(DBGFrm->Columns()->Items(i)->Title()->Caption()) == titulo) {
            // The search stops at the first match, so of two columns with the same title the
            // leftmost is chosen.
            DBGFrm->SetSelectedIndex(i);
            break;
        }
}

// -- query by example -------------------------------------------------------------------------

void TfrmFormaMaestro::QBE1Click(TComponent*) {
    // Goes through the button's Click, so the menu entry and the button share one handler.
    DBQbe1->Click();
}

// Besides switching to the grid, the first use fills the three stored sub-menus with their rows.
// Bandera marks that this is still pending, which delays those queries until they are first
// needed.
void TfrmFormaMaestro::DBQbe1Click(TComponent*) {
    // The sub-menus exist once the start-up reached the Tools menu.
    if (Bandera && Reportes1) {
        ConstruirMenuReportes();
        ConstruirMenuGraficas();
        ConstruirMenuWord();
        // Cleared after the three builds have succeeded. If one of the queries raises, the flag
        // stays set and the next click tries again.
        Bandera = false;
    }
    // The tab stop is flipped and not set, so each click changes whether the Tab key reaches the
    // grid.
    DBGFrm->SetTabStop(!DBGFrm->TabStop());
    ScBFrm->SetVisible(false);
    DBGFrm->SetFocus();
    DBGFrm->Repaint();
}

// -- e-mail -----------------------------------------------------------------------------------

void TfrmFormaMaestro::SpdBttnCorreoClick(TComponent*) {
    // Puts the default cursor back on every way out, including the exceptions and the early return
    // below.
    TOnExit cursor([] { Screen->SetCursor(crDefault); });
    // The handle is kept in a global, so the library is loaded on first use and reused afterwards.
    // A failed load leaves it null, and the next click tries again.
    if (!gHZelCorreo) gHZelCorreo = LoadLibrary(QStringLiteral("ZelCorreo.dll"));
    if (!gHZelCorreo)
        throw Exception(
            QStringLiteral("No se ha sido posible cargar la librería de Correos: ZelCorreo.dll."));
    auto generar = reinterpret_cast<FGenerarCorreoProc>(GetProcAddress(gHZelCorreo, "FGenerarCorreo"));
    // A library without this entry point ends the command without a message.
    if (!generar) return;
    // When the master dataset isn't a client dataset, the library receives a null server and an
    // empty query text.
    auto* cds = qobject_cast<TClientDataSet*>(MasterDataSet());
    // These holders own the strings whose raw pointers are passed below, so they have to stay
    // alive until the call has returned.
    const TBSTRHolder programa = OwnedBSTR(gStPrograma), usuario = OwnedBSTR(gStUsuario),
                      clave = OwnedBSTR(gStClave), texto = OwnedBSTR(cds ? cds->CommandText() : QString());
    TDriverPrestado driver(gHZelCorreo);
    generar(WId(Application->Handle()), cds ? cds->RemoteServer() : nullptr, programa.get(), usuario.get(),
            clave.get(), texto.get());
}

void TfrmFormaMaestro::Correo2Click(TComponent* Sender) {
    SpdBttnCorreoClick(Sender);
}

// -- help -------------------------------------------------------------------------------------

QString TfrmFormaMaestro::ArchivoErrorAyuda() {
    return QStringLiteral("c:\\tesmar\\zdblocal\\errayuda.html");
}

// Maps a help file name to the page installed with the program: "manual.rtf" becomes
// "Ayuda/manual.html" under the application folder. Folder and last extension of the given name
// are dropped. The result is empty for a blank name or when that page doesn't exist, which callers
// read as no page.
QString TfrmFormaMaestro::AyudaInstalada(const QString& pStArchivo) {
    if (Trim(pStArchivo).isEmpty()) return QString();
    const QString archivo = QCoreApplication::applicationDirPath() + QStringLiteral("/Ayuda/") +
                            QFileInfo(Trim(pStArchivo)).completeBaseName() + QStringLiteral(".html");
    return QFileInfo::exists(archivo) ? archivo : QString();
}

// Looks up the program's help file name in gn_progr, then tries the suite's help folder and after
// it the installed page. When neither opens, a notice page is written to disk. No row, or a blank
// name in it, leaves archivo empty, and both attempts are passed over.
void TfrmFormaMaestro::Ayuda1Click(TComponent*) {
    TIniFile ini(QStringLiteral("c:\\Tesmar\\Version\\help.ini"));
    // The word ERROR stands for a missing setting; the local help folder is used then, otherwise
    // the Ayudas folder below the configured server.
    const QString servidor =
        ini.ReadString(QStringLiteral("AYUDAS"), QStringLiteral("ServidorWeb"), QStringLiteral("ERROR"));
    const QString carpeta = servidor == QLatin1String("ERROR") ? QStringLiteral("C:\\Tesmar\\Ayuda")
                                                               : servidor + QStringLiteral("\\Ayudas");
    QString archivo;
    CdsTemporal->Close();
    {
        // The inner block ends before any file is opened, so the shared dataset is already closed
        // and its text emptied while the help viewer starts.
        TOnExit restore([&] {
            CdsTemporal->Close();
            CdsTemporal->SetCommandText(QString());
        });
        CdsTemporal->SetCommandText(
            QStringLiteral(" select * from gn_progr  where upper (cod_prog) = upper(:P_COD_PROG) "));
        CdsTemporal->Params().ParamByName(QStringLiteral("P_COD_PROG")).SetAsString(gStPrograma);
        CdsTemporal->Open();
        if (!CdsTemporal->IsEmpty())
            archivo = Trim(CdsTemporal->FieldByName(QStringLiteral("rtf_help"))->AsString());
    }

    QString error;
    if (!archivo.isEmpty() && ShellOpen(carpeta + QStringLiteral("\\") + archivo, &error)) return;
    // The help shipped with the programs, when the suite's folder has none for the program.
    const QString enviada = AyudaInstalada(archivo);
    // A failure here replaces the error of the first attempt. With no installed page the first
    // error is kept and is the one raised at the end.
    if (!enviada.isEmpty() && ShellOpen(enviada, &error)) return;
    const QString pagina = SuitePath(ArchivoErrorAyuda());
    // The folder is created first, since opening a file for writing doesn't create missing
    // folders. If the page still can't be opened, writing it is skipped.
    ForceDirectories(ExtractFileDir(pagina));
    QFile f(pagina);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QStringLiteral("<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                               "<title>Ayuda Tesmar</title>\r\n</head>\r\n"
                               "<body style=\"font-family: Arial; background-color: #cbdbea\">\r\n"
                               "<p>No fue posible localizar el archivo de ayuda seleccionado</p>\r\n"
                               "</body>\r\n</html>\r\n")
                    .toUtf8());
    // A help file named but not opened is told, rather than left without a sign.
    if (!archivo.isEmpty()) throw Exception(error);
}

// -- calculator -------------------------------------------------------------------------------

const QStringList& TfrmFormaMaestro::CalculadorasConocidas() {
    // The order is the order of preference, because ProgramaCalculadora stops at the first one it
    // finds.
    static const QStringList programas{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                       QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
                                       QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
    return programas;
}

QString TfrmFormaMaestro::ProgramaCalculadora() {
    // Each name is searched for in the executable path, and the full path of the first hit is
    // returned. An empty result means that none is installed.
    for (const QString& programa : CalculadorasConocidas()) {
        const QString ruta = QStandardPaths::findExecutable(programa);
        if (!ruta.isEmpty()) return ruta;
    }
    return QString();
}

void TfrmFormaMaestro::zzz1Click(TComponent*) {
    // "Calc.exe" is the desktop's own calculator here.
    const QString programa = ProgramaCalculadora();
    QString error;
    // Both failures end in the same message box: either no calculator was found, or one was found
    // and ShellStartProgram filled in why it didn't start. Success returns before the box.
    if (programa.isEmpty())
        error = QStringLiteral("No se encontró una calculadora instalada en este equipo.");
    else if (ShellStartProgram(programa, {}, &error))
        return;
    Application->MessageBox(error, Application->Title(), MB_OK | MB_ICONWARNING);
}

void TfrmFormaMaestro::CalculadoraClick(TComponent* Sender) {
    zzz1Click(Sender);
}

// -- process variables, task administrator ----------------------------------------------------

void TfrmFormaMaestro::MnuIGnDigifClick(TComponent*) {
    // The dialog takes the list by reference, so a null list has to be turned away first; an empty
    // one would have nothing to show.
    if (!gLstDigiflags || gLstDigiflags->Count() == 0) return;
    TDlgDigiflags dialogo(nullptr, *gLstDigiflags, DCOMCnction);
    dialogo.ShowModal();
}

void TfrmFormaMaestro::MostrarAdmonTareas(TComponent*) {
    // The session of this module never holds the task administrator's window.
}
