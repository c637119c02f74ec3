/*
 * Lays out three printable reports on locations by creating a page, bands and text objects in
 * code. Each Crear function starts with a local TConstructor, which checks the datasets, clears
 * the report and sets up the page, and then adds its bands from top to bottom through that helper.
 * The order of the Banda calls matters, because a running offset shared by the calls places each
 * band below the last. No row is read here: texts hold bracketed expressions that the report
 * engine evaluates when it prepares the report. Columns are mostly described in small local
 * tables, so titles and values share the same positions.
 */
#include "module/location/DPelmarReportes.h"

#include "platform/report/TfrxChild.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxDetailData.h"
#include "platform/report/TfrxGroupFooter.h"
#include "platform/report/TfrxGroupHeader.h"
#include "platform/report/TfrxHeader.h"
#include "platform/report/TfrxLineView.h"
#include "platform/report/TfrxMasterData.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxPageFooter.h"
#include "platform/report/TfrxPageHeader.h"
#include "platform/report/TfrxPictureView.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/report/TfrxReportSummary.h"

#include <QHash>

namespace {

/// Builds the bands and objects of one report; positions in report units within the band.
class TConstructor {
public:
    // Keeps only a reference to the datasets, so they must outlive this object; the builders below
    // hold it as a local for the length of one call.
    TConstructor(TfrxReport& reporte, const TPelmarReportDataSets& datos, double ancho) : FDatos(datos) {
        // Checked before Clear, so a missing dataset throws while the report still has its
        // previous definition. All four are required whichever report is built, and Campo and Logo
        // can then dereference them without further checks.
        if (!datos.frxDBDtsPelmar || !datos.frxDBDtsSoUbiem || !datos.frxDBDtsIMPEmpresa ||
            !datos.frxDBDtsEmpresa)
            throw EfrxReportError(QStringLiteral("Faltan los datos del reporte de ubicaciones"));
        // Clearing comes before any addition; datasets, variables or pages added earlier would be
        // at risk of being dropped with the old definition.
        reporte.Clear();
        for (TfrxDBDataset* ds :
             {datos.frxDBDtsPelmar, datos.frxDBDtsSoUbiem, datos.frxDBDtsIMPEmpresa, datos.frxDBDtsEmpresa})
            reporte.AddDataSet(ds);
        // Pie refers to gStCodUsua and gStNomProg by these exact names in its bracketed texts, so
        // a rename has to be made in both places.
        for (const char* variable : {"gStCodUsua", "gStDateFormat", "gStNomProg"})
            reporte.Variables().Add(QStringLiteral(" Globales"), QString::fromLatin1(variable));
        FPagina = new TfrxReportPage(&reporte);
        FPagina->SetName(QStringLiteral("Page1"));
        FPagina->SetPaperWidth(ancho);
        FPagina->SetPaperHeight(279.4);
        FPagina->SetMargins(10, 10, 10, 10);
    }

    TfrxReportPage* Pagina() const { return FPagina; }
    // Derived from the page, so it depends on the paper width and margins set in the constructor.
    // Layouts take it as w and compute right-hand columns from it, which lets them follow a change
    // of paper width.
    double Ancho() const { return FPagina->PrintableWidth(); }

    /// "[frxDBDtsPelmar."CAMPO"]" for the dataset's user name.
    static QString Campo(const TfrxDBDataset* ds, const char* campo) {
        // Both values go in one arg call, so a percent sign inside the user name is not taken for
        // a second placeholder.
        return QStringLiteral("[%1.\"%2\"]").arg(ds->UserName(), QString::fromLatin1(campo));
    }

    // T is the band class to create, and alto its height. In CrearReporteNormal the header takes 0
    // to 90, the locations start at 100, their child band at 204, the employees at 236 and the
    // footer at 264.
    template <class T> T* Banda(const QString& nombre, double alto) {
        auto* banda = new T(FPagina);
        banda->SetName(nombre);
        // Bands are read top to bottom: each new one goes below the previous.
        banda->SetBounds(0, FSiguiente, Ancho(), alto);
        // The gap of 10 gives even a band of height 0 its own position, so the next one never
        // shares its top.
        FSiguiente += alto + 10;
        return banda;
    }

    // Positions are relative to the band, not the page. The memo is returned so that callers can
    // add colour or frame, as the column titles do. Wrapping is off, so a text wider than its memo
    // does not continue on a second line.
    TfrxMemoView* Texto(TfrxBand* banda, const QString& texto, double left, double top, double width,
                        double size = 8, TFontStyles estilo = 0, TfrxHAlign alineacion = haLeft) {
        auto* memo = new TfrxMemoView(banda);
        memo->SetName(QStringLiteral("Memo%1").arg(++FMemos));
        memo->SetText(texto);
        // Only sizes above 9 get the taller box: size 10 is 20 high, while 9 and 8 are both 16.
        // Row spacing in the bands relies on these heights.
        memo->SetBounds(left, top, width, size > 9 ? 20 : 16);
        memo->SetFont(QStringLiteral("Arial"), size, estilo);
        memo->SetHAlign(alineacion);
        memo->SetVAlign(vaCenter);
        memo->SetWordWrap(false);
        return memo;
    }

    // The object name is fixed, so this is meant to be called once per report. The picture is 151
    // wide and 56.4 high, which keeps it left of the titles at 160 or 170 and above the text lines
    // that start at 60 or 64.
    void Logo(TfrxBand* banda) {
        auto* logo = new TfrxPictureView(banda);
        logo->SetName(QStringLiteral("PicLogo"));
        logo->SetBounds(0, 0, 151, 94 * 0.6);
        logo->SetDataSetName(FDatos.frxDBDtsIMPEmpresa->UserName());
        logo->SetDataField(QStringLiteral("BMP_REPO"));
        logo->SetCenter(true);
    }

    void Raya(TfrxBand* banda, double top) {
        auto* linea = new TfrxLineView(banda);
        linea->SetName(QStringLiteral("Line%1").arg(++FLineas));
        // Height 0 makes the line horizontal, across the whole printable width.
        linea->SetBounds(0, top, Ancho(), 0);
    }

    /// Page header with the company's logo, name and NIT, the report's title and subtitle, the
    /// date, the page and the time.
    void EncabezadoEmpresa(const QString& titulo, const QString& subtitulo) {
        // Three zones share the band: the logo up to 151, centred texts from 160 to w - 160, and
        // right-aligned ones in the last 150. With w at 900 the centre runs from 160 to 740 and
        // the right zone from 750 to 900. The equal side margins keep the title centred on the
        // page.
        auto* encabezado = Banda<TfrxPageHeader>(QStringLiteral("PageHeader1"), 90);
        const double w = Ancho();
        Logo(encabezado);
        Texto(encabezado, Campo(FDatos.frxDBDtsEmpresa, "NOM_EMPR"), 160, 4, w - 320, 10, fsBold, haCenter);
        // The NIT is taken from the company row that also supplies the logo, whereas the name
        // above comes from the master form's dataset.
        Texto(encabezado, QStringLiteral("Nit: ") + Campo(FDatos.frxDBDtsIMPEmpresa, "NIT_EMPR"), 160, 24,
              w - 320, 8, 0, haCenter);
        Texto(encabezado, titulo, 160, 42, w - 320, 10, fsBold, haCenter);
        Texto(encabezado, subtitulo, 0, 64, 200, 9, fsBold);
        Texto(encabezado, QStringLiteral("Fecha: [DATE]"), w - 150, 4, 150, 8, 0, haRight);
        Texto(encabezado, QStringLiteral("Página: [PAGE#]"), w - 150, 22, 150, 8, 0, haRight);
        Texto(encabezado, QStringLiteral("Hora: [TIME]"), w - 150, 40, 150, 8, 0, haRight);
        Raya(encabezado, 84);
    }

    /// Page footer: program, user and the suite's credits.
    void Pie(const QString& creditos) {
        // The builders call this last, which puts the footer below their other bands.
        auto* pie = Banda<TfrxPageFooter>(QStringLiteral("PageFooter1"), 36);
        Raya(pie, 1);
        const double w = Ancho();
        Texto(pie, QStringLiteral("Tesmar: [gStNomProg]"), 0, 4, w / 2);
        Texto(pie, QStringLiteral("Usuario: [gStCodUsua]"), w / 2, 4, w / 2, 8, 0, haRight);
        Texto(pie, creditos, 0, 19, w / 2, 7, fsItalic);
        Texto(pie, QStringLiteral("Norvale"), w / 2, 19, w / 2, 7, fsItalic, haRight);
    }

private:
    const TPelmarReportDataSets& FDatos;
    TfrxReportPage* FPagina = nullptr;
    // Top of the next band; advanced only by Banda.
    double FSiguiente = 0;
    // Numbers the memo names from Memo1 upwards. One TConstructor serves one report, so the names
    // do not repeat within it.
    int FMemos = 0;
    int FLineas = 0;
};

} // namespace

// Nests employees under locations: a master band prints the location, its child band the column
// titles, and a detail band the employees linked to it.
void CrearReporteNormal(TfrxReport& pReporte, const TPelmarReportDataSets& pDatos) {
    TConstructor c(pReporte, pDatos, 260);
    const TfrxDBDataset* ubi = pDatos.frxDBDtsPelmar;
    const TfrxDBDataset* emp = pDatos.frxDBDtsSoUbiem;
    const double w = c.Ancho();

    // Built by hand instead of through EncabezadoEmpresa, because the texts and their positions
    // differ: there is no company name, and the NIT sits under the logo.
    auto* encabezado = c.Banda<TfrxPageHeader>(QStringLiteral("PageHeader1"), 90);
    c.Logo(encabezado);
    c.Texto(encabezado, QStringLiteral("NIT: ") + TConstructor::Campo(pDatos.frxDBDtsEmpresa, "NIT_EMPR"), 0,
            60, 200);
    c.Texto(encabezado, QStringLiteral("SALUD OCUPACIONAL - REPORTES"), 170, 4, w - 340, 12, fsBold,
            haCenter);
    c.Texto(encabezado, QStringLiteral("Reporte de Ubicación  Física"), 170, 28, w - 340, 10, fsBold,
            haCenter);
    c.Texto(encabezado, QStringLiteral("Página: [PAGE#]"), w - 160, 4, 160, 8, 0, haRight);
    c.Texto(encabezado, QStringLiteral("Fecha: [DATE]"), w - 160, 22, 160, 8, 0, haRight);
    c.Texto(encabezado, QStringLiteral("Hora: [TIME]"), w - 160, 40, 160, 8, 0, haRight);
    c.Raya(encabezado, 84);

    auto* ubicacion = c.Banda<TfrxMasterData>(QStringLiteral("MasterData1"), 94);
    ubicacion->SetDataSet(pDatos.frxDBDtsPelmar);
    c.Texto(ubicacion, TConstructor::Campo(ubi, "DtfDependencia"), 0, 4, w, 10, fsBold);
    // Each entry is one label and field with its cell in a grid of three columns. Rows start at
    // 26, 48 and 70, and the last ends at 86 within the band's 94; a fourth row would start at 92
    // and need a taller band.
    const struct {
        const char* titulo;
        const char* campo;
        int columna, fila;
    } datos[] = {
        {"País:", "DtfNomPais", 0, 0},           {"Departamento:", "DtfNomDpto", 1, 0},
        {"Municipio:", "DtfNomMpio", 2, 0},      {"Dirección:", "DIR_UBIC", 0, 1},
        {"Seccional:", "DtfSucursal", 1, 1},     {"Dependencia:", "DtfDependencia", 2, 1},
        {"Centro Costos:", "DtfNomCcost", 0, 2},
    };
    const double col = w / 3;
    for (const auto& d : datos) {
        // With w at 900, col is 300, so Dependencia (column 2, row 1) has its label at 600, 48 and
        // its value from 696 to 896. Subtracting 100 rather than 96 leaves a gap of 4 before the
        // next column.
        const double left = d.columna * col, top = 26 + d.fila * 22;
        c.Texto(ubicacion, QString::fromUtf8(d.titulo), left, top, 96, 8, fsBold);
        c.Texto(ubicacion, TConstructor::Campo(ubi, d.campo), left + 96, top, col - 100);
    }

    // Column titles over the employee columns.
    auto* titulos = c.Banda<TfrxChild>(QStringLiteral("Child1"), 22);
    // A child band prints right after the band it is attached to, so the titles appear again for
    // each location, ahead of its employees.
    ubicacion->SetChild(titulos);
    // Used by both the titles and the employee rows, which keeps them aligned. The last width
    // takes whatever remains after 560, so only that column changes with the paper.
    const double columnas[] = {0, 110, 330, 560};
    const double anchos[] = {100, 210, 220, w - 560};
    const char* encabezados[] = {"Identificación", "Nombres", "Apellidos", "Contrato"};
    for (int i = 0; i < 4; ++i) {
        auto* m = c.Texto(titulos, QString::fromUtf8(encabezados[i]), columnas[i], 2, anchos[i], 8, fsBold);
        m->SetColor(clSilver);
        m->SetFrameTyp(ftBottom);
    }

    auto* empleados = c.Banda<TfrxDetailData>(QStringLiteral("DetailData1"), 18);
    empleados->SetDataSet(pDatos.frxDBDtsSoUbiem);
    empleados->SetDetailFields(QStringLiteral("RMT_UBIF"));
    // Same order as encabezados, since the index alone ties a field to its title.
    const char* campos[] = {"COD_EMPL", "DtfNomEmpl", "DtfApeEmpl", "NRO_CONT"};
    for (int i = 0; i < 4; ++i)
        c.Texto(empleados, TConstructor::Campo(emp, campos[i]), columnas[i], 1, anchos[i]);

    c.Pie(QStringLiteral("Tesmar by Corvel"));
}

// Nests two group levels around the locations: branch, then dependency, then the locations, then
// their employees. The footers are added in the reverse order, inner group first.
void CrearReporteSecci(TfrxReport& pReporte, const TPelmarReportDataSets& pDatos) {
    TConstructor c(pReporte, pDatos, 220);
    const TfrxDBDataset* ubi = pDatos.frxDBDtsPelmar;
    const TfrxDBDataset* emp = pDatos.frxDBDtsSoUbiem;
    const double w = c.Ancho();

    c.EncabezadoEmpresa(QStringLiteral("Salud Ocupacional - Ubicación Laboral "),
                        QStringLiteral("Ubicación Laboral "));

    auto* seccional = c.Banda<TfrxGroupHeader>(QStringLiteral("GroupHeader1"), 24);
    // A group condition is a plain expression, so it is built without the brackets that Campo
    // adds. A new group opens whenever the value changes from one row to the next, which is why
    // the rows must arrive sorted: a branch split in two runs would print as two groups.
    seccional->SetCondition(ubi->UserName() + QStringLiteral(".\"COD_NIV1\""));
    c.Texto(seccional, TConstructor::Campo(ubi, "DtfSucursal"), 0, 4, w, 10, fsBold);

    auto* dependencia = c.Banda<TfrxGroupHeader>(QStringLiteral("GroupHeader2"), 92);
    dependencia->SetCondition(ubi->UserName() + QStringLiteral(".\"RMT_NIVE\""));
    // Repeats the dependency's heading when its employees run on to another page, so that the rows
    // there can still be identified.
    dependencia->SetReprintOnNewPage(true);
    c.Texto(dependencia, TConstructor::Campo(ubi, "DtfDependencia"), 0, 2, w, 9, fsBold);
    // The value is a ready-made text rather than a field name because Zona joins two fields. Cell
    // 1, 1 is left empty for the address, which extends into it.
    const struct {
        const char* titulo;
        QString valor;
        int columna, fila;
    } datos[] = {
        {"Pais", TConstructor::Campo(ubi, "DtfNomPais"), 0, 0},
        {"Dpto", TConstructor::Campo(ubi, "DtfNomDpto"), 1, 0},
        {"Mpio", TConstructor::Campo(ubi, "DtfNomMpio"), 2, 0},
        {"Dirección", TConstructor::Campo(ubi, "DIR_UBIC"), 0, 1},
        {"Ext. Corp.", TConstructor::Campo(ubi, "EXT_CORP"), 2, 1},
        {"Zona", TConstructor::Campo(ubi, "COD_ZONA") + ' ' + TConstructor::Campo(ubi, "DtfNombZona"), 0, 2},
    };
    const double col = w / 3;
    for (const auto& d : datos) {
        const double left = d.columna * col, top = 24 + d.fila * 20;
        c.Texto(dependencia, QString::fromUtf8(d.titulo), left, top, 60, 8, fsBold);
        // Column 0 below the first row spans two columns. With col at 300, Pais gets 236 and ends
        // at 296, while Dirección gets 536 and ends at 596, just before the Ext. Corp. label at
        // 600.
        c.Texto(dependencia, d.valor, left + 60, top, (d.columna == 0 && d.fila > 0 ? 2 * col : col) - 64);
    }

    auto* titulos = c.Banda<TfrxChild>(QStringLiteral("Child1"), 22);
    dependencia->SetChild(titulos);
    // Each width stops 4 short of the next start, for example 90 + 156 = 246 against 250, so
    // neighbouring texts do not touch.
    const double columnas[] = {0, 90, 250, 410, 640};
    const double anchos[] = {86, 156, 156, 226, w - 640};
    const char* encabezados[] = {"Identificación", "Nombres", "Apellidos", "Cargo", "Teléfono"};
    for (int i = 0; i < 5; ++i) {
        auto* m = c.Texto(titulos, QString::fromUtf8(encabezados[i]), columnas[i], 2, anchos[i], 8, fsBold);
        m->SetColor(clSilver);
        m->SetFrameTyp(ftBottom);
    }

    // The locations carry no text of their own: their employees are the rows.
    c.Banda<TfrxMasterData>(QStringLiteral("MasterData1"), 0)->SetDataSet(pDatos.frxDBDtsPelmar);
    auto* empleados = c.Banda<TfrxDetailData>(QStringLiteral("DetailData1"), 18);
    empleados->SetDataSet(pDatos.frxDBDtsSoUbiem);
    empleados->SetDetailFields(QStringLiteral("RMT_UBIF"));
    // Must keep the order of encabezados; Cargo shows the code and the name of the post in one
    // column.
    const QString valores[] = {TConstructor::Campo(emp, "COD_EMPL"), TConstructor::Campo(emp, "DtfNomEmpl"),
                               TConstructor::Campo(emp, "DtfApeEmpl"),
                               TConstructor::Campo(emp, "DtfCodCarg") + ' ' +
                                   TConstructor::Campo(emp, "DtfNomCarg"),
                               TConstructor::Campo(emp, "EXT_EMPL")};
    for (int i = 0; i < 5; ++i)
        c.Texto(empleados, valores[i], columnas[i], 1, anchos[i]);

    auto* pieDependencia = c.Banda<TfrxGroupFooter>(QStringLiteral("GroupFooter2"), 22);
    c.Texto(pieDependencia, QStringLiteral("Nro. Empleados ") + TConstructor::Campo(ubi, "DtfDependencia"), 0,
            3, w - 100, 8, fsBold);
    // The same expression serves both footers, because an aggregate covers the group whose footer
    // holds it. Two dependencies with 3 and 5 employees print 3 and 5, and their branch then
    // prints 8.
    c.Texto(pieDependencia, QStringLiteral("[COUNT(DetailData1)]"), w - 100, 3, 100, 8, fsBold, haRight);
    auto* pieSeccional = c.Banda<TfrxGroupFooter>(QStringLiteral("GroupFooter1"), 24);
    c.Texto(pieSeccional, QStringLiteral("Nro. Empleados ") + TConstructor::Campo(ubi, "DtfSucursal"), 0, 4,
            w - 100, 9, fsBold);
    c.Texto(pieSeccional, QStringLiteral("[COUNT(DetailData1)]"), w - 100, 4, 100, 9, fsBold, haRight);

    auto* resumen = c.Banda<TfrxReportSummary>(QStringLiteral("ReportSummary1"), 26);
    c.Raya(resumen, 2);
    c.Texto(resumen, QStringLiteral("Nro. Registros:"), 0, 6, 120, 9, fsBold);
    // Counts location rows, not employees: the master band has no height but still runs once per
    // location.
    c.Texto(resumen, QStringLiteral("[COUNT(MasterData1)]"), 120, 6, 100, 9, fsBold);

    c.Pie(QStringLiteral("Tesmar By Corvel"));
}

void CrearReporteOcupacion(TfrxReport& pReporte, const TPelmarReportDataSets& pDatos) {
    // Tested before TConstructor is created, so a missing occupancy dataset also leaves the
    // report's old definition in place.
    if (!pDatos.frxDBDtsOcupacion)
        throw EfrxReportError(QStringLiteral("Faltan los datos del reporte de ocupación"));
    TConstructor c(pReporte, pDatos, 260);
    // Has to follow the constructor, which clears the report and registers only the four common
    // datasets.
    pReporte.AddDataSet(pDatos.frxDBDtsOcupacion);
    const TfrxDBDataset* ocu = pDatos.frxDBDtsOcupacion;
    const double w = c.Ancho();
    c.EncabezadoEmpresa(QStringLiteral("Salud Ocupacional - Ocupación por Ubicación"),
                        QStringLiteral("Ocupación por Ubicación"));

    // A width of 0 means the rest of the line and only works for the last column. The fixed widths
    // add up to 774, so with w at 900 Observación gets 126, less the gap of 4.
    const struct {
        const char* titulo;
        const char* campo;
        double ancho;
        TfrxHAlign alineacion;
    } columnas[] = {
        {"Nro.", "RMT_UBIF", 44, haRight},        {"Ubicación", "NOM_UBIC", 220, haLeft},
        {"Seccional", "NOM_SUCU", 150, haLeft},   {"Zona", "NOM_ZONA", 140, haLeft},
        {"Capacidad", "CAP_MAXI", 70, haRight},   {"Empleados", "NRO_EMPL", 70, haRight},
        {"% Ocupación", "POR_OCUP", 80, haRight}, {"Observación", "OBS_OCUP", 0, haLeft},
    };
    // Both bands are created before the loop, which fills them together: one pass per column
    // writes its title and its value at the same left edge.
    auto* titulos = c.Banda<TfrxHeader>(QStringLiteral("Header1"), 22);
    titulos->SetReprintOnNewPage(true);
    auto* ubicaciones = c.Banda<TfrxMasterData>(QStringLiteral("MasterData1"), 18);
    ubicaciones->SetDataSet(pDatos.frxDBDtsOcupacion);
    // Where each column starts, for the totals below it.
    QHash<QString, double> izquierda;
    double left = 0;
    for (const auto& col : columnas) {
        const double ancho = col.ancho > 0 ? col.ancho : w - left;
        const QString campo = QString::fromLatin1(col.campo);
        izquierda.insert(campo, left);
        auto* t =
            c.Texto(titulos, QString::fromUtf8(col.titulo), left, 2, ancho - 4, 8, fsBold, col.alineacion);
        t->SetColor(clSilver);
        t->SetFrameTyp(ftBottom);
        c.Texto(ubicaciones, TConstructor::Campo(ocu, col.campo), left, 1, ancho - 4, 8, 0, col.alineacion);
        left += ancho;
    }

    // Closed locations are listed but hold nobody: the totals are those of the open ones, with
    // the closed ones and whoever is still assigned to them counted apart.
    const auto suma = [ocu](const char* campo) {
        return QStringLiteral("[SUM(%1.\"%2\", MasterData1)]")
            .arg(ocu->UserName(), QString::fromLatin1(campo));
    };
    auto* resumen = c.Banda<TfrxReportSummary>(QStringLiteral("ReportSummary1"), 66);
    c.Raya(resumen, 2);
    // Looked up by field name: 554 for CAP_MAXI and 624 for NRO_EMPL with the present widths. A
    // missing key yields 0 without an error, so renaming a field in columnas would move its totals
    // to the left margin.
    const double capacidad = izquierda.value(QStringLiteral("CAP_MAXI"));
    const double empleados = izquierda.value(QStringLiteral("NRO_EMPL"));
    c.Texto(resumen, QStringLiteral("Ubicaciones activas: ") + suma("NRO_ACTI"), 0, 6, capacidad - 10, 9,
            fsBold);
    // The width of 66 is the column's 70 less its gap of 4, so the totals end on the same right
    // edge as the figures above.
    c.Texto(resumen, suma("CAP_ACTI"), capacidad, 6, 66, 9, fsBold, haRight);
    c.Texto(resumen, suma("EMP_ACTI"), empleados, 6, 66, 9, fsBold, haRight);
    c.Texto(resumen, QStringLiteral("Ubicaciones cerradas: ") + suma("NRO_CERR"), 0, 26, capacidad - 10, 9,
            fsBold);
    c.Texto(resumen, suma("EMP_CERR"), empleados, 26, 66, 9, fsBold, haRight);
    // Counts the listed rows, open and closed together. This third line ends at 62, inside the
    // band's 66.
    c.Texto(resumen, QStringLiteral("Nro. Registros: [COUNT(MasterData1)]"), 0, 46, 300, 9, fsBold);

    c.Pie(QStringLiteral("Tesmar By Corvel"));
}
