// The master form's commands that take its rows elsewhere (Excel, the database file, text, XML,
// the report manager, charts, Word merges) and the group delete and update of its selection.

#include "module/framework/Ugnnorma.h"

#include "module/audit/GeneralLogEntry.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/framework/LibreriasZel.h"
#include "module/host/Gn_globa.h"
#include "module/notes/ZNotas.h"
#include "module/outputs/UCrearWord.h"
#include "module/outputs/UDReport.h"
#include "module/outputs/UEditarDRepo.h"
#include "module/outputs/UEditarWord.h"
#include "module/outputs/UEliminarDRepo.h"
#include "module/outputs/UEliminarWord.h"
#include "module/outputs/UGnExcex.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/FieldFactory.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TFloatField.h"
#include "platform/db/TParams.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variants.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TSaveDialog.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TSpeedButton.h"
#include "suite/ZelError/ZelEntryPoints.h"

#include <QRegularExpression>
#include <memory>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// Shared by the group delete and the group update, which both refuse a query that reads from more
// than one table.
const QString kUnicaTabla = QStringLiteral("La consulta principal debe ser de una única tabla.");


/// Upper case one character at a time, so that positions found in it are positions in `s`.
QString MayusculasMismoLargo(const QString& s) {
    // A whole-string upper case can change the length, as "ß" becomes "SS", and positions found
    // after it would then be shifted in the original text. Replacing character by character keeps
    // both strings aligned.
    QString r = s;
    for (QChar& c : r)
        c = c.toUpper();
    return r;
}

/// Text from the first "ORDER BY" to the end (empty without one) and text from the first "WHERE"
/// up to "ORDER BY" or to the end (empty without one), both cut out of `pStSql` itself.
void PartesSql(const QString& pStSql, QString& pStWhere, QString& pStOrden) {
    // Positions count from 1, and 0 means not found. In "SELECT * FROM T WHERE A=1 ORDER BY A" the
    // condition starts at 17 and the order at 27, so ten characters are copied: "WHERE A=1 ".
    // Without an order the end is taken as size + 1, which includes the last character.
    const QString s = MayusculasMismoLargo(pStSql);
    const int orden = Pos(QStringLiteral("ORDER BY"), s);
    const int donde = Pos(QStringLiteral("WHERE"), s);
    pStOrden = orden > 0 ? Copy(pStSql, orden, pStSql.size()) : QString();
    pStWhere.clear();
    // A WHERE that comes after the ORDER BY isn't taken as the condition; pStWhere stays empty
    // then.
    if (donde > 0 && (orden == 0 || donde < orden))
        pStWhere = Copy(pStSql, donde, (orden > 0 ? orden : pStSql.size() + 1) - donde);
}

/// The text between the first "FROM" and the first "WHERE" (or the end), trimmed and in upper case.
QString TablasSql(const QString& pStSql) {
    // In "select * from nomina where x = 1" FROM is at 10 and WHERE at 22. Skipping the four
    // letters of FROM, the eight characters from position 14 are copied and trimmed to "NOMINA".
    // The result is in upper case, and an alias, if there is one, is still part of it.
    const QString s = MayusculasMismoLargo(pStSql);
    const int desde = Pos(QStringLiteral("FROM"), s);
    if (desde == 0) return QString();
    const int donde = PosEx(QStringLiteral("WHERE"), s, desde);
    return Trim(Copy(s, desde + 4, (donde > 0 ? donde : s.size() + 1) - desde - 4));
}

// A comma in the table list or the letters JOIN anywhere in the text count as more than one table.
// The test leans towards refusing: a column whose name merely contains JOIN is refused too.
bool UnaSolaTabla(const QString& pStSql) {
    return !TablasSql(pStSql).contains(u',') &&
           !MayusculasMismoLargo(pStSql).contains(QStringLiteral("JOIN"));
}

/// Removes `pStAlias` + "." wherever it qualifies a column: outside string literals and not as
/// the tail of a longer name.
QString QuitarAlias(const QString& pStTexto, const QString& pStAlias) {
    // With the alias N, "N.COD = 'N.X' AND EN.COD = 1" becomes "COD = 'N.X' AND EN.COD = 1": the
    // quoted text is kept, and so is EN, because a letter stands before its N. Letter case is
    // ignored when comparing.
    const QString prefijo = pStAlias + u'.';
    QString r;
    bool literal = false;
    for (int i = 0; i < pStTexto.size(); ++i) {
        const QChar c = pStTexto.at(i);
        // A doubled quote inside a literal flips the flag twice, so the scan is still inside the
        // literal after it.
        if (c == u'\'') literal = !literal;
        if (!literal && pStTexto.mid(i, prefijo.size()).compare(prefijo, Qt::CaseInsensitive) == 0 &&
            (i == 0 || !(pStTexto.at(i - 1).isLetterOrNumber() || pStTexto.at(i - 1) == u'_'))) {
            // Jumps to the last character of the prefix; the loop's own increment then moves past
            // it.
            i += int(prefijo.size()) - 1;
            continue;
        }
        r += c;
    }
    return r;
}

// Accepts one name or two joined by a dot, such as NOMINA or DBO.NOMINA. Blanks, quotes, brackets
// and further dots are refused, so the text can stand as a table name in a statement. The pattern
// is compiled on first use and kept.
bool EsIdentificador(const QString& s) {
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return re.match(s).hasMatch();
}

void MensajePermiso(const QString& pStTexto, const QString& pStTitulo) {
    Application->MessageBox(pStTexto, pStTitulo, MB_OK | MB_ICONWARNING);
}

} // namespace

// Creates the save dialog shared by the text and XML exports and connects the output commands to
// their handlers. It has to run before any of them is clicked, since the handlers for text and XML
// use Exportar without testing it.
void TfrmFormaMaestro::InstalarSalidas() {
    Exportar = new TSaveDialog(this);
    Exportar->SetName(QStringLiteral("Exportar"));
    Exportar->SetTitle(QStringLiteral("Tesmar - Exportar "));
    SpExportaExcel->OnClick = [this](TComponent* s) { SpBExcelClick(s); };
    spAccessExport->OnClick = [this](TComponent* s) { spAccessExportClick(s); };
    Texto1->OnClick = [this](TComponent* s) { Texto1Click(s); };
    MnuIExportXML->OnClick = [this](TComponent* s) { MnuIExportXMLClick(s); };
    GenerarReportes1->OnClick = [this](TComponent* s) { GenerarReportes1Click(s); };
    SpdBttnGraph->OnClick = [this](TComponent* s) { SpdBttnGraphClick(s); };
    SpdBttnReportes->OnClick = [this](TComponent* s) { SpdBttnReportesClick(s); };
    SpBAyuda->OnClick = [this](TComponent* s) { SpBAyudaClick(s); };
    // Despite their names these four entries change data. Those ending in 1 delete and those
    // ending in 2 update; the Registro pair works row by row through the dataset, the General pair
    // with a statement run on the server.
    LogRegistro1->OnClick = [this](TComponent* s) { LogRegistro1Click(s); };
    LogGeneral1->OnClick = [this](TComponent* s) { LogGeneral1Click(s); };
    LogRegistro2->OnClick = [this](TComponent* s) { LogRegistro2Click(s); };
    LogGeneral2->OnClick = [this](TComponent* s) { LogGeneral2Click(s); };
}

// Reads back the key that ConstruirMenuAlmacenado put at the start of the caption. "&12 Ventas" is
// cut at its first blank to "&12", loses the mark and gives 12. A caption that doesn't start with
// a number gives 0.
int TfrmFormaMaestro::CodigoDeMenu(const QString& pStCaption) {
    QString codigo = pStCaption;
    const int blanco = Pos(QStringLiteral(" "), codigo);
    if (blanco > 0) codigo = Copy(codigo, 1, blanco - 1);
    codigo.remove(u'&');
    return StrToIntDef(Trim(codigo), 0);
}

// Loads the library if the handle is still empty. The handle is passed by reference so that the
// caller's global keeps it for later calls; when loading fails, the caller's message is raised and
// the result is never null.
void* TfrmFormaMaestro::CargarLibreria(void*& pHandle, const QString& pStArchivo, const QString& pStMensaje) {
    if (!pHandle) pHandle = LoadLibrary(pStArchivo);
    if (!pHandle) throw Exception(pStMensaje);
    return pHandle;
}

// Returns one value for each name that ParamNames finds in the statement, in that order, because
// the server receives values without names. The caller's own list is searched first, then the
// master's parameters, and a name found in neither is sent as null.
QVariantList TfrmFormaMaestro::ValoresSentencia(const QString& pStSql,
                                                const QList<TParamValue>& pValores) const {
    auto* cds = qobject_cast<TClientDataSet*>(MasterDataSet());
    QVariantList valores;
    for (const QString& nombre : TParams::ParamNames(pStSql)) {
        QVariant valor = Null();
        bool hallado = false;
        for (const TParamValue& p : pValores)
            if (p.Name.compare(nombre, Qt::CaseInsensitive) == 0) {
                valor = p.Value;
                // A separate flag is needed because a given value may itself be null; testing the
                // value would wrongly fall through to the master's parameter.
                hallado = true;
                break;
            }
        if (!hallado && cds)
            if (const TParam* p = cds->Params().FindParam(nombre)) valor = p->Value();
        valores << valor;
    }
    return valores;
}

// -- Excel ------------------------------------------------------------------------------------

void TfrmFormaMaestro::SpBExcelClick(TComponent*) {
    // The detail export below empties this global to choose the plain dialog. Restoring it on
    // every way out keeps the special query for the next export.
    const QString sqlExcel = gStSqlExcel;
    TOnExit restaurar([this, sqlExcel] { gStSqlExcel = sqlExcel; });
    TDataSet* D = MasterDataSet();
    if (gLstExportar && gLstExportar->Count() > 0) {
        // Entry 0 is the standard export and entry k stands for item k - 1 of the list. A negative
        // answer means that the choice was cancelled.
        const int k = InputOptionSelect(QStringLiteral("Exportar a Excel"),
                                        gLstExportar->Titulos({QStringLiteral("Exportación estándar")}), 0);
        if (k < 0) return;
        if (k > 0) {
            TZDatasetToExportItem* item = gLstExportar->Items(k - 1);
            TClientDataSet* detalle = item->DataSet();
            if (!detalle)
                throw Exception(
                    QStringLiteral("Debe establecer un dataset de detalle válido para exportar."));
            // The detail starts again from its initial query each time; otherwise the master's
            // condition added by an earlier export would still be in the text.
            detalle->Close();
            detalle->SetCommandText(item->SQLInicial());
            // The hook runs after the text was reset and before the master's condition is joined,
            // so a query text it sets is the one that gets extended and opened.
            if (item->OnBeforeExport) item->OnBeforeExport(item);
            D = detalle;
            // An empty special query makes the code below export the open detail as it stands.
            gStSqlExcel.clear();
            auto* maestro = qobject_cast<TClientDataSet*>(MasterDataSet());
            QString W, O;
            if (maestro) PartesSql(maestro->CommandText(), W, O);
            // A detail with a condition of its own can't take a second WHERE, so the master's
            // first WHERE is turned into AND: "WHERE A=1" is appended as "AND A=1". The five
            // skipped characters are the word WHERE.
            if (MayusculasMismoLargo(detalle->CommandText()).contains(QStringLiteral("WHERE"))) {
                const int donde = Pos(QStringLiteral("WHERE"), MayusculasMismoLargo(W));
                if (donde > 0)
                    W = Copy(W, 1, donde - 1) + QStringLiteral("AND") + Copy(W, donde + 5, W.size());
            }
            detalle->SetCommandText(detalle->CommandText() + kCRLF + W + kCRLF + O);
            // Parameters are matched by name and filled before opening, since the condition just
            // taken from the master refers to them. Names unknown to the master keep what the
            // detail had.
            if (maestro)
                for (TParam& p : detalle->Params().Items())
                    if (const TParam* m = maestro->Params().FindParam(p.Name())) {
                        p.SetDataType(m->DataType());
                        p.SetValue(m->Value());
                    }
            detalle->Open();
        }
    }
    if (!D) throw Exception(QStringLiteral("Debe establecer un dataset válido para exportar."));
    if (!D->Active() || D->IsEmpty())
        throw Exception(QStringLiteral("No ha seleccionado registros para Exportar."));
    // Without a special query the dialog works directly on the dataset that is already open, and
    // the rebuilding below isn't needed.
    if (Trim(gStSqlExcel).isEmpty()) {
        TFrmExcelex dialogo(nullptr);
        dialogo.PStGn_CamposExp(D, gStTipoUsuario);
        return;
    }

    TScreenCursor cursor;
    try {
        // The special query is opened twice on this one dataset. The first opening returns no rows
        // and serves to learn the columns; persistent fields are then built from them, and the
        // second opening fetches the data.
        SClientDataSet* T = CdsTmpExpExcel;
        T->Close();
        T->SetName(gStPrograma);
        T->OnCalcFields = nullptr;
        // Fields left by an earlier export are deleted from the end until the list is empty. The
        // loop relies on a deleted field leaving its dataset's list.
        while (!T->Fields().isEmpty())
            delete T->Fields().last();
        T->FieldDefs().Clear();

        auto* fuente = qobject_cast<TClientDataSet*>(D);
        QString W, O;
        // The master's condition and order are put behind the special query, so the export covers
        // the same selection in the same sequence.
        PartesSql(fuente ? fuente->CommandText() : QString(), W, O);
        W = Trim(W);
        O = Trim(O);
        // A dataset without a condition gets one of its own for the structure-only opening.
        const bool sinCondicion = W.isEmpty();
        // A condition that is always false returns the columns without rows. "WHERE A=1" becomes
        // "WHERE A=1", a line break and " AND 1=0 "; with no condition the text is just " WHERE
        // 1=0 ".
        W += sinCondicion ? QStringLiteral(" WHERE 1=0 ") : kCRLF + QStringLiteral(" AND 1=0 ");
        T->SetCommandText(gStSqlExcel + QStringLiteral(" ") + W + O);
        // Parameters are copied by position, not by name, up to the end of the shorter list.
        // Special query and source must therefore use them in the same order.
        if (fuente)
            for (int i = 0; i < T->Params().Count() && i < fuente->Params().Count(); ++i) {
                const TParam& p = fuente->Params()[i];
                if (p.DataType() == TFieldType::ftDate || p.DataType() == TFieldType::ftDateTime)
                    T->Params()[i].SetAsDateTime(p.AsDateTime());
                else
                    T->Params()[i].SetValue(p.Value());
            }
        T->Open();
        // The class name is compared exactly, so a class derived from the blob field isn't stopped
        // by this test.
        for (TField* f : T->Fields())
            if (UpperCase(QString::fromLatin1(f->metaObject()->className())) == QStringLiteral("TBLOBFIELD"))
                throw Exception(
                    QStringLiteral("La consulta tiene campos Binarios los cuales no pueden ser exportados "
                                   "a MS Excel.\rValide por favor."));
        // Closed before fields are attached, because the field list of an open dataset can't be
        // changed. The definitions read by the first opening remain and feed the loops below.
        T->Close();

        int niveles = 0;
        // Creates a persistent field per column. They are needed because calculated fields can't
        // be added beside fields that the dataset makes by itself on opening.
        for (const TFieldDef& def : T->FieldDefs().Items()) {
            TField* f = CreateFieldOfType(def.DataType, this);
            f->SetFieldName(def.Name);
            if (def.Size > 0) f->SetSize(def.Size);
            f->SetDataSet(T);
        }
        for (const TFieldDef& def : T->FieldDefs().Items()) {
            const QString nombre = UpperCase(def.Name);
            // Looks for names of exactly eight characters, COD_NIV plus a digit from 1 to 7.
            // COD_NIV3 passes and adds a calculated field DtfNmbNiv3 titled "Nombre Nivel 3";
            // COD_NIV8 and COD_NIV10 are skipped.
            if (!(nombre.startsWith(QStringLiteral("COD_NIV")) && nombre.size() == 8)) continue;
            const QChar k = nombre.at(7);
            if (k < u'1' || k > u'7') continue;
            ++niveles;
            auto calculado = [this, T](const QString& pStNombre, int pInLargo, const QString& pStTitulo) {
                // A query that already returns a column of this name keeps it, which avoids two
                // fields with the same name.
                if (T->FindField(pStNombre)) return;
                TField* f = CreateFieldOfType(TFieldType::ftString, this);
                f->SetFieldName(pStNombre);
                f->SetSize(pInLargo);
                f->SetDisplayWidth(pInLargo);
                f->SetDisplayLabel(pStTitulo);
                f->SetFieldKind(fkCalculated);
                f->SetDataSet(T);
            };
            calculado(QStringLiteral("DtfNmbNiv") + k, 90, QStringLiteral("Nombre Nivel ") + k);
            if (k == u'7') calculado(QStringLiteral("DtfCodNiveles"), 20, QStringLiteral("Códigos de Nivel"));
        }
        // The calculation is attached when seven level columns were counted. With fewer, the
        // calculated fields exist but nothing fills them.
        if (niveles == 7) T->OnCalcFields = [this](TDataSet* d) { ExpExcelOnCalcFields(d); };

        for (TField* f : T->Fields()) {
            // Calculated fields have no counterpart in the source, so they are passed over. A data
            // field must exist there under the same name, otherwise the export stops; its title,
            // visibility and number format are then taken from the source.
            if (f->FieldKind() != fkData) continue;
            TField* origen = D->FindField(f->FieldName());
            if (!origen)
                throw Exception(
                    QStringLiteral("La estructura de Dataset de exportación no es igual al Dataset "
                                   "principal. Valide por favor."));
            f->SetDisplayLabel(origen->DisplayLabel());
            f->SetVisible(origen->Visible());
            auto* flotante = qobject_cast<TFloatField*>(f);
            auto* flotanteOrigen = qobject_cast<TFloatField*>(origen);
            if (flotante && flotanteOrigen) {
                // A blank format in the source leaves the format of the new field untouched.
                if (!Trim(flotanteOrigen->DisplayFormat()).isEmpty())
                    flotante->SetDisplayFormat(Trim(flotanteOrigen->DisplayFormat()));
                flotante->SetCurrency(flotanteOrigen->Currency());
            }
        }

        TFrmExcelex dialogo(nullptr);
        // Prepares the condition for the real opening. A borrowed " WHERE 1=0 " is replaced by a
        // blank; otherwise the seven characters "AND 1=0" are cut out, so "WHERE A=1" applies by
        // itself again.
        QString sinCero = sinCondicion ? QStringLiteral(" ") : W;
        const int cero = Pos(QStringLiteral("AND 1=0"), MayusculasMismoLargo(sinCero));
        if (cero > 0) Delete(sinCero, cero, 7);
        T->SetCommandText(gStSqlExcel + QStringLiteral(" ") + sinCero + O);
        T->Open();
        // Tested again although the source had rows, because the special query may join or filter
        // differently.
        if (T->IsEmpty()) throw Exception(QStringLiteral("No se han encontrado registros para exportar."));
        dialogo.PStGn_CamposExp(T, gStTipoUsuario);
        T->Close();
    } catch (const Exception&) {
        // An export that failed halfway must not leave the shared dataset open. RaiseWithContext
        // is called inside the handler, where the exception it adds its text to is still active.
        CdsTmpExpExcel->Close();
        RaiseWithContext(QStringLiteral("Error al Exportar a Excel: "));
    }
}

void TfrmFormaMaestro::ExpExcelOnCalcFields(TDataSet*) {
    // The session of this module never holds the organisation tree's data module.
    throw Exception(
        QStringLiteral("El DataModule del Árbol de Nómina no ha sido asignado. Valide por favor."));
}

// Passes the open master rows directly to the dialog. The special query in gStSqlExcel and the
// list of detail exports play no part here.
void TfrmFormaMaestro::spAccessExportClick(TComponent*) {
    TDataSet* D = MasterDataSet();
    if (!D || !D->Active() || D->IsEmpty())
        throw Exception(QStringLiteral("No ha seleccionado registros para Exportar."));
    TFrmExcelex dialogo(nullptr);
    dialogo.AccessExport(D, gStTipoUsuario);
}

// -- text and XML -----------------------------------------------------------------------------

void TfrmFormaMaestro::Texto1Click(TComponent*) {
    TDataSet* D = MasterDataSet();
    if (!D) return;
    // The dialog is shared with the XML export, so extension and filter are set before each use.
    Exportar->SetDefaultExt(QStringLiteral("txt"));
    Exportar->SetFilter(QStringLiteral("Texto|*.txt"));
    if (!Exportar->Execute()) return;

    // The audit columns belong to audit users only, however the query spells them.
    auto esAuditoria = [](const QString& pStNombre) {
        for (const char* campo : {"act_usua", "act_hora", "act_esta"})
            if (pStNombre.compare(QLatin1String(campo), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    QList<TField*> campos;
    for (TField* f : D->Fields()) {
        const TFieldKind k = f->FieldKind();
        // Stored, internally calculated and aggregate fields are written; the other kinds, such as
        // lookup and ordinary calculated fields, are left out.
        if (k != fkData && k != fkInternalCalc && k != fkAggregate) continue;
        if (esAuditoria(f->FieldName()) && !gBoAuditor) continue;
        campos << f;
    }

    TScreenCursor cursor;
    const auto quiet = D->DisabledControls();
    const auto position = D->KeptPosition();
    TStringList lineas;
    // Saving is bound to leaving the method, so a read that fails halfway still writes the rows
    // gathered so far. It is declared after lineas, and C++ destroys in reverse order, so the list
    // still exists when it is saved.
    TOnExit guardar([&] { lineas.SaveToFile(Exportar->FileName()); });
    D->First();
    while (!D->Eof()) {
        QStringList valores;
        for (TField* f : campos)
            valores << f->AsString();
        // One line per row, with the values separated by tabs in field order and no heading line.
        // Values aren't quoted, so a tab inside one reads as a column break.
        lineas.Add(valores.join(u'\t'));
        D->Next();
    }
}

void TfrmFormaMaestro::MnuIExportXMLClick(TComponent*) {
    // Saving to a file is a feature of client datasets, so the command does nothing for any other
    // kind of master.
    auto* cds = qobject_cast<TClientDataSet*>(MasterDataSet());
    if (!cds) return;
    Exportar->SetDefaultExt(QStringLiteral("xml"));
    Exportar->SetFilter(QStringLiteral("Archivos XML|*.xml"));
    if (!Exportar->Execute()) return;
    TScreenCursor cursor;
    cds->SaveToFile(Exportar->FileName());
}

// -- user-defined reports ---------------------------------------------------------------------

void TfrmFormaMaestro::PrepararReporte(TFrmUDRepor& pForma) {
    // Shared start of a new report and of a stored one, to be called before the form loads fields
    // or opens a report. The application's Tag carries the company code, which
    // BorrarDetallesSinMaestro compares with COD_EMPR.
    pForma.IniciarReporteDinamico(DCOMCnction, short(Application->Tag()), gStPrograma, gStUsuario,
                                  NotasTesmar->Forma(), NotasTesmar->TituloForma(), gBoAuditor,
                                  MasterDataSet());
}

void TfrmFormaMaestro::SpdBttnReportesClick(TComponent*) {
    TDataSet* D = MasterDataSet();
    TFrmUDRepor forma(nullptr);
    // The report moves through the master's own rows. These two guards last until the method ends,
    // so the controls on screen stay still meanwhile and the user's row is current again
    // afterwards.
    const auto quiet = D->DisabledControls();
    const auto position = D->KeptPosition();
    D->First();
    PrepararReporte(forma);
    forma.CargarCampos(D);
    forma.ShowModal();
    // The menu is read again when a report was really created, which saves a query after a
    // cancelled dialog.
    if (forma.gBoCreoReporte) ConstruirMenuReportes();
}

// Opens the stored report whose code stands at the start of the clicked caption. The sender must
// be a menu item, since the code is found nowhere else.
void TfrmFormaMaestro::ClickReporteDinamico(TComponent* Sender) {
    auto* item = qobject_cast<TMenuItem*>(Sender);
    if (!item) return;
    TDataSet* D = MasterDataSet();
    TScreenCursor cursor;
    TFrmUDRepor forma(nullptr);
    const auto quiet = D->DisabledControls();
    const auto position = D->KeptPosition();
    PrepararReporte(forma);
    forma.AbrirReporteDinamico(CodigoDeMenu(item->Caption()));
}

// Editing may change names shown in the menu, so the menu is read again however the dialog ended.
void TfrmFormaMaestro::EditarReporteDinamicos1Click(TComponent*) {
    TFrmEditarDRepo forma(nullptr);
    forma.EditarReporteDinamico(DCOMCnction, MasterDataSet(), short(Application->Tag()), gStPrograma,
                                gStUsuario, Name(), NotasTesmar->TituloForma());
    ConstruirMenuReportes();
}

void TfrmFormaMaestro::EliminarReportesDinamicos1Click(TComponent*) {
    TFrmEliminarDRepo forma(nullptr);
    // The form sets this flag through a reference. It starts as false, so a cancelled dialog
    // leaves the menu alone.
    bool eliminado = false;
    forma.EliminarReporteDinamico(DCOMCnction, short(Application->Tag()), gStPrograma, gStUsuario, gStClave,
                                  NotasTesmar->Forma(), NotasTesmar->TituloForma(), eliminado);
    if (eliminado) ConstruirMenuReportes();
}

// -- report manager and charts ----------------------------------------------------------------

void TfrmFormaMaestro::GenerarReportes1Click(TComponent*) {
    TOnExit cursor([] { Screen->SetCursor(crDefault); });
    // The shared loader either returns a usable handle or raises, so no null test is needed before
    // looking up the entry points.
    HMODULE lib = CargarLibreria(
        gHZelManRepo, QStringLiteral("ZelManRepo.dll"),
        QStringLiteral("No se ha sido posible cargar la librería de Reportes: ZelManRepo.dll."));
    auto mostrar = reinterpret_cast<MostrarPantallaProc>(GetProcAddress(lib, "MostrarPantalla"));
    if (!mostrar) return;
    // The manager shows the reports of the connection and program it was given last.
    if (auto asignar = reinterpret_cast<AsignarConexionProc>(GetProcAddress(lib, "AsignarConexion"))) {
        // Assigning the connection is optional: a library without that entry point is still
        // opened. It has to happen before the window is shown, and the master's own server is
        // preferred over the form's connection.
        auto* cds = qobject_cast<TClientDataSet*>(MasterDataSet());
        TBSTRHolder programa = OwnedBSTR(gStPrograma);
        asignar(cds && cds->RemoteServer() ? cds->RemoteServer() : DCOMCnction, programa.get());
    }
    TDriverPrestado driver(lib);
    mostrar();
}

void* TfrmFormaMaestro::CargarLibreriaGraficas(void*& pHandle) {
    return CargarLibreria(
        pHandle, QStringLiteral("ZelrGrafica.dll"),
        QStringLiteral("No se ha sido posible cargar la librería Gráficos: ZelrGrafica.dll."));
}

// Gives the server that the master's rows come from, or the form's connection when the master
// isn't a client dataset or has no server. Going through it keeps charts and the group delete on
// the same database as the rows on screen.
TCustomRemoteServer* TfrmFormaMaestro::ServidorMaestro() const {
    auto* cds = qobject_cast<TClientDataSet*>(MasterDataSet());
    return cds && cds->RemoteServer() ? cds->RemoteServer() : DCOMCnction;
}

// Opens the chart library for a new chart over the master rows. The menu is read again afterwards
// without asking whether a chart was stored, because the call's result isn't looked at.
void TfrmFormaMaestro::SpdBttnGraphClick(TComponent*) {
    TOnExit cursor([] { Screen->SetCursor(crDefault); });
    HMODULE lib = CargarLibreriaGraficas(gHZelrGrafica);
    if (auto generar = reinterpret_cast<FGenerarGraficaProc>(GetProcAddress(lib, "FGenerarGrafica"))) {
        TBSTRHolder programa = OwnedBSTR(gStPrograma), usuario = OwnedBSTR(gStUsuario);
        TDriverPrestado driver(lib);
        generar(WId(Application->Handle()), ServidorMaestro(), MasterDataSet(), programa.get(),
                usuario.get());
    }
    ConstruirMenuGraficas();
}

// Opens a stored chart by the code in its caption. Nothing is stored or renamed here, so the menu
// isn't read again, unlike in the three other chart commands.
void TfrmFormaMaestro::AbrirGraficaDinamicaClick(TComponent* Sender) {
    TOnExit cursor([] { Screen->SetCursor(crDefault); });
    auto* item = qobject_cast<TMenuItem*>(Sender);
    if (!item) return;
    HMODULE lib = CargarLibreriaGraficas(gHZelrGrafica);
    auto abrir = reinterpret_cast<FAbrirGraficaDinamicaProc>(GetProcAddress(lib, "FAbrirGraficaDinamica"));
    // The entry point is tested before the string holder is made, so a library without it ends the
    // command quietly.
    if (!abrir) return;
    TBSTRHolder programa = OwnedBSTR(gStPrograma);
    TDriverPrestado driver(lib);
    abrir(WId(Application->Handle()), ServidorMaestro(), short(CodigoDeMenu(item->Caption())), programa.get(),
          MasterDataSet());
}

void TfrmFormaMaestro::EditarGraficaDinamicaClick(TComponent*) {
    TOnExit cursor([] { Screen->SetCursor(crDefault); });
    HMODULE lib = CargarLibreriaGraficas(gHZelrGrafica);
    if (auto editar =
            reinterpret_cast<FEditarGraficaDinamicaProc>(GetProcAddress(lib, "FEditarGraficaDinamica"))) {
        TBSTRHolder programa = OwnedBSTR(gStPrograma);
        TDriverPrestado driver(lib);
        editar(WId(Application->Handle()), ServidorMaestro(), programa.get());
    }
    ConstruirMenuGraficas();
}

// Deleting happens inside the library, which receives the program and not a single chart. The menu
// is read again afterwards to drop whatever was removed.
void TfrmFormaMaestro::Eliminar2Click(TComponent*) {
    TOnExit cursor([] { Screen->SetCursor(crDefault); });
    HMODULE lib = CargarLibreriaGraficas(gHZelrGrafica);
    if (auto eliminar =
            reinterpret_cast<FEliminarGraficaDinamicaProc>(GetProcAddress(lib, "FEliminarGraficaDinamica"))) {
        TBSTRHolder programa = OwnedBSTR(gStPrograma);
        TDriverPrestado driver(lib);
        eliminar(WId(Application->Handle()), ServidorMaestro(), programa.get());
    }
    ConstruirMenuGraficas();
}

// -- Word merges ------------------------------------------------------------------------------

void TfrmFormaMaestro::PrepararCombinacion(TFrmCrearWord& pForma) {
    // Hands the form its company, user, program and master dataset before the last two calls load
    // merges and fields. Both result flags are cleared here, so what a caller reads after the
    // dialog comes from that one use.
    pForma.SetCaption(QStringLiteral("Tesmar - ") + Application->Title());
    pForma.gSmCodiEmpr = short(Application->Tag());
    pForma.gStCodiUsua = gStUsuario;
    pForma.gStNombProg = gStPrograma;
    pForma.gBoUsuaAudi = gBoAuditor;
    pForma.gStForma = Name();
    pForma.gQrPrinc = MasterDataSet();
    pForma.gBoCreoReporte = false;
    pForma.gBoGeneroReporte = false;
    pForma.AbrirCombinaciones();
    pForma.CargarCampos();
}

void TfrmFormaMaestro::SpBAyudaClick(TComponent*) {
    try {
        TFrmCrearWord forma(nullptr, DCOMCnction);
        PrepararCombinacion(forma);
        forma.ShowModal();
        // The flag was cleared by PrepararCombinacion, so it is true only if a merge was created
        // in this dialog.
        if (forma.gBoCreoReporte) ConstruirMenuWord();
    } catch (const Exception&) {
        RaiseWithContext(
            QStringLiteral("Se produjo un error durante la creación de la combinación de correspondencia: "));
    }
}

void TfrmFormaMaestro::ClickCombinacionWord(TComponent* Sender) {
    auto* item = qobject_cast<TMenuItem*>(Sender);
    if (!item) return;
    try {
        TFrmCrearWord forma(nullptr, DCOMCnction);
        PrepararCombinacion(forma);
        const int codigo = CodigoDeMenu(item->Caption());
        // The menu may be older than the table. If the merge has been deleted since, it isn't
        // found and the command ends without opening anything.
        if (!forma.CdsCWord->Locate(QStringLiteral("RMT_CWOR"), codigo)) return;
        forma.AbrirCombinacion(codigo);
    } catch (const Exception&) {
        RaiseWithContext(
            QStringLiteral("Se produjo un error durante la apertura de la combinación de correspondencia: "));
    }
}

void TfrmFormaMaestro::EditarCombinacionWord1Click(TComponent*) {
    try {
        TFrmEditarWord forma(nullptr, DCOMCnction);
        forma.SetCaption(QStringLiteral("Tesmar - ") + Application->Title());
        // The form stays disabled while its list is loaded and is enabled just before it is shown.
        // If loading raises, the form is destroyed without having appeared.
        forma.SetEnabled(false);
        forma.LimpiarEdits();
        // Closed before the parameter is changed, so that opening runs the query for the current
        // program.
        forma.CdsCWord->Close();
        forma.CdsCWord->Params().ParamByName(QStringLiteral("FORCWOR")).SetAsString(gStPrograma);
        forma.CdsCWord->Open();
        forma.CargarCombinaciones();
        forma.SetEnabled(true);
        forma.ShowModal();
        ConstruirMenuWord();
    } catch (const Exception&) {
        RaiseWithContext(
            QStringLiteral("Se produjo un error durante la apertura de la combinación de correspondencia: "));
    }
}

void TfrmFormaMaestro::EliminarCombinacionWord1Click(TComponent*) {
    try {
        TFrmEliminarWord forma(nullptr, DCOMCnction);
        forma.SetCaption(QStringLiteral("Tesmar - ") + Application->Title());
        forma.CdsCWord->Close();
        forma.CdsCWord->Params().ParamByName(QStringLiteral("FORCWOR")).SetAsString(gStPrograma);
        forma.CdsCWord->Open();
        forma.CargarCombinaciones();
        // Two signs are required: the dialog closed with OK and the user confirmed the deletion.
        // With either missing, nothing is deleted and the menu isn't read again.
        if (forma.ShowModal() == mrOk && forma.gBoConfirmado) {
            forma.EliminarSeleccionados();
            ConstruirMenuWord();
        }
    } catch (const Exception&) {
        RaiseWithContext(
            QStringLiteral(
                "Se produjo un error durante la eliminación de la combinación de correspondencia: "));
    }
}

// -- group delete -----------------------------------------------------------------------------

void TfrmFormaMaestro::LogRegistro1Click(TComponent*) {
    // Deletes the selected rows one at a time through the dataset, so its own delete events run
    // for each. The value "N" in the permission blocks the command before any question is asked.
    const QString titulo = NotasTesmar->TituloForma();
    if (gStPermBorrar == QStringLiteral("N")) {
        MensajePermiso(QStringLiteral("Usuario No Tiene Permiso De Borrado"), titulo);
        return;
    }
    if (Application->MessageBox(QStringLiteral("Realmente Desea Borrar Toda La Selección ?"), titulo,
                                MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    TDataSet* D = MasterDataSet();
    const auto quiet = D->DisabledControls();
    // No step to the next row is needed, since a deletion makes a neighbouring row current. The
    // loop ends when the dataset is empty; an exception from a deletion leaves the remaining rows
    // in place.
    while (!D->IsEmpty())
        D->Delete();
}

// Builds the statement in two lines. "SELECT * FROM NOMINA N WHERE N.COD = 1 ORDER BY N.COD" gives
// " DELETE " and "FROM NOMINA WHERE COD = 1". LogGeneral1Click takes the table name out of the
// second line, so that layout must be kept.
void TfrmFormaMaestro::GenerarSqlBorrado(TStringList* pStSql) {
    pStSql->Add(QStringLiteral(" DELETE "));
    auto* cds = qobject_cast<SClientDataSet*>(MasterDataSet());
    if (!cds) return;
    const QString texto = cds->CommandText();
    const QString S = MayusculasMismoLargo(texto);
    QString F = TablasSql(texto);
    // Refused before anything is cut, because with several tables it would be unclear which of
    // them should lose rows.
    if (F.contains(u',') || S.contains(QStringLiteral("JOIN"))) throw Exception(kUnicaTabla);
    QString W, O;
    PartesSql(texto, W, O);
    W = Trim(W);
    // Without a condition the statement would empty the whole table.
    if (W.isEmpty())
        throw Exception(
            QStringLiteral("La consulta principal debe tener una condición para el borrado en grupo."));
    const int blanco = Pos(QStringLiteral(" "), F);
    if (blanco > 0) {
        // What follows the table name is its alias. "NOMINA AS N" gives "AS N" first and then "N";
        // the alias is dropped from the statement, so the condition can't go on using it.
        QString alias = Trim(Copy(F, blanco, F.size()));
        if (alias.startsWith(QStringLiteral("AS "))) alias = Trim(alias.mid(3));
        F = Trim(Copy(F, 1, blanco - 1));
        if (!MayusculasMismoLargo(W).contains(QStringLiteral("SELECT"))) W = QuitarAlias(W, alias);
    }
    // The table name is joined into the statement as text, so anything other than a plain name, or
    // two joined by a dot, is refused here.
    if (!EsIdentificador(F)) throw Exception(kUnicaTabla);
    pStSql->Add(QStringLiteral("FROM ") + F + QStringLiteral(" ") + W);
}

void TfrmFormaMaestro::LogGeneral1Click(TComponent*) {
    const QString titulo = NotasTesmar->TituloForma();
    if (gStPermBorrar == QStringLiteral("N")) {
        MensajePermiso(QStringLiteral("Usuario No Tiene Permiso De Borrado"), titulo);
        return;
    }
    // The statement is built before the question is asked, so a query that doesn't suit is refused
    // without the user having confirmed anything.
    TStringList sentencia;
    GenerarSqlBorrado(&sentencia);
    if (Application->MessageBox(QStringLiteral("Realmente Desea Borrar Toda La Selección?"), titulo,
                                MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString sql = Trim(sentencia.Text());
    // The request is one flat list, the statement first and its parameter values after it in the
    // order of ValoresSentencia. No values of our own are passed, so they come from the master's
    // parameters.
    QVariantList solicitud{sql};
    solicitud << ValoresSentencia(sql, {});
    QVariantList args{solicitud, QVariant(), QString()};
    TCustomRemoteServer* servidor = ServidorMaestro();
    const int resultado = servidor->GetServer()->Call(QStringLiteral("EjecutarSQL"), args).toInt();
    // The result 1 means failure, and the third argument then holds the server's text. Raising
    // here prevents both the log entry and the deletion of details.
    if (resultado == 1)
        throw Exception(QStringLiteral("Error al borrar los Registros seleccionados: ") +
                        QStringLiteral("\r") + args.value(2).toString());
    // The entry is written after the server has accepted the statement, so a failed delete isn't
    // logged as done.
    WriteGeneralLogEntry(servidor, QStringLiteral("D"), gStUsuario, sql);
    // The rows on screen no longer exist on the server, so the master is closed before the details
    // are cleaned up.
    MasterDataSet()->Close();
    // The second line of the statement is "FROM " + the table + its condition.
    BorrarDetallesSinMaestro(servidor, sentencia.Strings(1).section(u' ', 1, 1));
}

// For each detail table, deletes the company's rows that no longer have a master row with the same
// keys. An empty ListaDetalles means nothing to do.
void TfrmFormaMaestro::BorrarDetallesSinMaestro(TCustomRemoteServer* pServidor, const QString& pStTabla) {
    // Run after the master rows are gone: a failure here leaves rows that the next delete of
    // the company still removes, never a master row without its details.
    const QString& tabla = pStTabla;
    const QString empresa = QString::number(Application->Tag());
    for (const TTablaDetalle& d : ListaDetalles) {
        // Joins master and detail key by key. For NOMINA and a detail NOVEDAD with the key
        // COD_EMPL the inner condition is "NOMINA.COD_EMPL = NOVEDAD.COD_EMPL". A detail needs at
        // least one key, or the inner WHERE would be left empty.
        QStringList enlace;
        for (const QString& k : d.Claves)
            enlace << tabla + u'.' + k + QStringLiteral(" = ") + d.Tabla + u'.' + k;
        const QString sql =
            QStringLiteral("DELETE FROM ") + d.Tabla + QStringLiteral(" WHERE ") + d.Tabla +
            QStringLiteral(".COD_EMPR = ") + empresa + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") +
            tabla + QStringLiteral(" WHERE ") + enlace.join(QStringLiteral(" AND ")) + QStringLiteral(")");
        QVariantList args{QVariantList{sql}, QVariant(), QString()};
        // The first failure stops the loop: details handled before it stay deleted and logged, and
        // those after it aren't touched.
        if (pServidor->GetServer()->Call(QStringLiteral("EjecutarSQL"), args).toInt() == 1)
            throw Exception(QStringLiteral("Error al borrar los Registros seleccionados: ") +
                            QStringLiteral("\r") + args.value(2).toString());
        WriteGeneralLogEntry(pServidor, QStringLiteral("D"), gStUsuario, sql);
    }
}

// -- group update -----------------------------------------------------------------------------

void TfrmFormaMaestro::LogRegistro2Click(TComponent*) {
    // Applies the typed changes to each selected row through the dataset, so its own edit and post
    // events run. The other group update sends a statement to the server.
    if (gStPermModificar == QStringLiteral("N")) {
        MensajePermiso(QStringLiteral("Usuario No Tiene Permiso De Actualización en Grupo"),
                       NotasTesmar->TituloForma());
        return;
    }
    TFrmGnUpdate dialogo(nullptr);
    QString cambios;
    // The dialog returns the changes as text in the form NAME=value, separated by commas. A false
    // result ends the command before the confirmation.
    if (!dialogo.FboGn_EstructurarCambios(Lista, cambios, DBQbe1->SQLUpperCase())) return;
    if (Application->MessageBox(QStringLiteral("Realmente Desea Actualizar Toda La Selección?"),
                                NotasTesmar->TituloForma(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    if (cambios.isEmpty()) return;
    QList<QPair<QString, QString>> asignaciones;
    for (const QString& a : cambios.split(u',')) {
        // For "CARGO=12" the sign is at 6, which gives the name CARGO and the value "12". A part
        // without an equals sign is skipped.
        const int igual = Pos(QStringLiteral("="), a);
        if (igual == 0) continue;
        const QString nombre = Trim(Copy(a, 1, igual - 1));
        bool repetido = false;
        for (const auto& [n, v] : asignaciones)
            repetido = repetido || SameText(n, nombre);
        // When a field is named more than once, the first assignment is kept and later ones are
        // ignored.
        if (!repetido) asignaciones.append({nombre, Copy(a, igual + 1, a.size())});
    }
    TDataSet* D = MasterDataSet();
    {
        // The inner block ends the quiet period before the master is closed, so the controls are
        // active again when they learn of the closing.
        const auto quiet = D->DisabledControls();
        D->First();
        while (!D->Eof()) {
            D->Edit();
            try {
                for (const auto& [nombre, valor] : asignaciones)
                    D->FieldByName(nombre)->SetAsString(valor);
                D->Post();
            } catch (...) {
                // The record that failed is not left half changed in edit state.
                if (D->State() == dsEdit) D->Cancel();
                // Passing the exception on ends the loop at the failing row. Rows posted before it
                // keep their changes, and the master isn't closed.
                throw;
            }
            D->Next();
        }
    }
    // Closed once the loop has finished, so the next opening reads the changed rows afresh.
    D->Close();
}

// Updates the selection with one statement on the server. The dialog writes the statement and the
// list of typed values; this method adds the audit values, asks, runs and logs.
void TfrmFormaMaestro::LogGeneral2Click(TComponent*) {
    if (gStPermModificar == QStringLiteral("N")) {
        MensajePermiso(QStringLiteral("Usuario No Tiene Permiso De Actualización en Grupo"),
                       NotasTesmar->TituloForma());
        return;
    }
    auto* cds = qobject_cast<TClientDataSet*>(MasterDataSet());
    if (!cds || !UnaSolaTabla(cds->CommandText())) throw Exception(kUnicaTabla);
    TFrmGnUpdate dialogo(nullptr);
    QString sql;
    // The typed values travel as parameters, so no value can change what the statement does.
    QList<TParamValue> valores;
    if (!dialogo.FboGn_EstructurarUpdate(Lista, QString(), DBQbe1->SQLUpperCase(), gStUsuario, sql, cds,
                                         &valores)) {
        // The dialog returns false both when it refuses the input and when it is cancelled. A text
        // in Rechazo marks a refusal, which is shown; without one the command ends silently.
        if (!dialogo.Rechazo().isEmpty())
            Application->MessageBox(dialogo.Rechazo(), NotasTesmar->TituloForma(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (Application->MessageBox(QStringLiteral("Realmente Desea Actualizar Toda La Selección?"),
                                NotasTesmar->TituloForma(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // Declared outside the try block so that the handler can still show the server's text.
    QString error;
    try {
        QVariantList ninguno;
        // The time of change comes from the server, so stamps written from different workstations
        // follow one clock.
        const QVariant ahora = DCOMCnction->AppServer()->Call(QStringLiteral("BuscarFechaServidor"), ninguno);
        // These are added after the typed values, and ValoresSentencia takes the first entry with
        // a matching name. They are used where the statement mentions them; a name that it doesn't
        // contain is simply not sent.
        valores << TParamValue{QStringLiteral("PST_COD_USUA"), TFieldType::ftString, gStUsuario}
                << TParamValue{QStringLiteral("PDT_ACT_HORA"), TFieldType::ftDateTime, ahora}
                << TParamValue{QStringLiteral("PST_ACT_ESTA"), TFieldType::ftString, QStringLiteral("M")};
        const QString sentencia = Trim(sql);
        // The statement is trimmed once and the same text is used for finding the parameters, for
        // running and for the log, so the values line up with the names in it.
        QVariantList solicitud{sentencia};
        solicitud << ValoresSentencia(sentencia, valores);
        QVariantList args{solicitud, QVariant(), QString()};
        const int resultado = DCOMCnction->AppServer()->Call(QStringLiteral("EjecutarSQL"), args).toInt();
        // Copied before the result is tested, so the text reaches the handler on failure.
        error = args.value(2).toString();
        if (resultado == 1)
            throw Exception(QStringLiteral("Error al actualizar los Registros seleccionados: ") +
                            QStringLiteral("\r") + error);
        WriteGeneralLogEntry(DCOMCnction, QStringLiteral("E"), gStUsuario, sentencia);
        // The master still shows the old values and is closed after a successful update. On
        // failure it stays open with the user's selection.
        cds->Close();
    } catch (const Exception&) {
        RaiseWithContext(QStringLiteral("No fue posible actualizar la selección: ") + QStringLiteral("\r") + error +
                         QStringLiteral("\r"));
    }
}
