// The record, view, colour and column-sum commands of the master form.

#include "module/framework/Ugnnorma.h"

#include "module/controls/UTesmarDBgrid.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/dialogs/UGnAcerc.h"
#include "module/host/Gn_globa.h"
#include "module/notes/ZNotas.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/TDBEdit.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TColorDialog.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScrollBox.h"

// -- copy, paste, cut -------------------------------------------------------------------------

void TfrmFormaMaestro::SpeedButton2Click(TComponent*) {
    TDataSet* ds = MasterDataSet();
    if (!ds) return;
    gBoCopyPaste = true;
    // Values are kept by field position, without names, so a paste fits a dataset with the same
    // field order. A new copy replaces the previous one.
    gVaRegistroCopiado.clear();
    for (TField* f : ds->Fields())
        gVaRegistroCopiado << f->Value();
}

void TfrmFormaMaestro::spCopiarClick(TComponent* Sender) {
    SpeedButton2Click(Sender);
}

void TfrmFormaMaestro::SpeedButton4Click(TComponent*) {
    TDataSet* ds = MasterDataSet();
    if (!ds) return;
    // Unsaved changes to the current record are discarded here rather than carried into the
    // insert.
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
    // The insert guard may refuse; then no field is touched.
    ds->Insert();
    const QList<TField*>& campos = ds->Fields();
    // Copied values go back by position, and fields beyond the copied ones get Null: three values
    // pasted into five fields leave Null in the last two, audit fields aside.
    for (int i = 0; i < campos.size(); ++i) {
        TField* f = campos.at(i);
        const QString nombre = f->FieldName().toUpper();
        try {
            // The audit fields get fresh values, not the copied ones: the current user, what the
            // application server returns, and "A". The try block surrounds one field at a time, so
            // an exception in one does not stop the rest.
            if (nombre == QLatin1String("ACT_USUA"))
                f->SetValue(gStUsuario);
            else if (nombre == QLatin1String("ACT_HORA")) {
                QVariantList args;
                f->SetValue(DCOMCnction->AppServer()->Call(QStringLiteral("BuscarFechaServidor"), args));
            } else if (nombre == QLatin1String("ACT_ESTA"))
                f->SetValue(QStringLiteral("A"));
            else
                f->SetValue(i < gVaRegistroCopiado.size() ? gVaRegistroCopiado.at(i) : Null());
        } catch (const Exception&) {
            // A field that cannot take the value (read-only, calculated, wrong type) stays as it is.
        }
    }
}

void TfrmFormaMaestro::SpbPegarClick(TComponent* Sender) {
    SpeedButton4Click(Sender);
}

void TfrmFormaMaestro::SpbCortarClick(TComponent* Sender) {
    TDataSet* ds = MasterDataSet();
    if (!ds) return;
    // Edit comes before the copy, so a dataset that refuses by raising an exception leaves the
    // previously copied values untouched.
    ds->Edit();
    SpeedButton2Click(Sender);
    // A field that raises on Null keeps its value. Nothing is posted here: the record stays in
    // edit mode until it is posted or cancelled elsewhere.
    for (TField* f : ds->Fields()) {
        try {
            f->SetValue(Null());
        } catch (const Exception&) {
        }
    }
}

// -- grid and form view -----------------------------------------------------------------------

void TfrmFormaMaestro::SpeedButton1Click(TComponent*) {
    // The tab stop is flipped, not derived from the view, so its new value depends on the one
    // before the call.
    DBGFrm->SetTabStop(!DBGFrm->TabStop());
    if (ScBFrm->Visible()) {
        ScBFrm->SetVisible(false);
        DBGFrm->SetAlign(alClient);
        DBGFrm->SetVisible(true);
        DBGFrm->SetFocus();
    } else {
        // The grid is not hidden: the scroll box covers it by filling the client area and coming
        // to the front.
        ScBFrm->SetVisible(true);
        ScBFrm->SetAlign(alClient);
        ScBFrm->BringToFront();
        ScBFrm->SetFocus();
    }
}

void TfrmFormaMaestro::DBGFrmDblClick(TComponent* Sender) {
    SpeedButton1Click(Sender);
}

void TfrmFormaMaestro::Tabla1Click(TComponent*) {
    // Changes visibility alone; alignment, focus and the grid's tab stop stay as they are, unlike
    // in SpeedButton1Click.
    ScBFrm->SetVisible(!ScBFrm->Visible());
}

// -- grid colours -----------------------------------------------------------------------------

void TfrmFormaMaestro::CustomColor(int pChItem) {
    // Cancelling the colour dialog returns before the flag is set, so the colours do not count as
    // changed.
    if (!ColorGrilla->Execute()) return;
    DBGFrm->EstablecerColores(false, pChItem, QVariant(int(ColorGrilla->Color())));
    gBoColoresCambiados = true;
}

void TfrmFormaMaestro::ColorFoco1Click(TComponent*) {
    CustomColor('F');
}
void TfrmFormaMaestro::ColorFilaA1Click(TComponent*) {
    CustomColor('A');
}
void TfrmFormaMaestro::ColorFilaB1Click(TComponent*) {
    CustomColor('B');
}

void TfrmFormaMaestro::DesactivarColores1Click(TComponent*) {
    // Differs from ColoresDefault1Click in the first argument alone, true here and false there;
    // both pass 'G' and no colour.
    DBGFrm->EstablecerColores(true, 'G', Null());
    gBoColoresCambiados = true;
}

void TfrmFormaMaestro::ColoresDefault1Click(TComponent*) {
    DBGFrm->EstablecerColores(false, 'G', Null());
    gBoColoresCambiados = true;
}

void TfrmFormaMaestro::GuardarColores() {
    // The flag gBoColoresCambiados is neither tested nor cleared here, so deciding when to save is
    // up to the caller.
    TIniFile ini(QStringLiteral("c:\\Tesmar\\Version\\textos.ini"));
    ini.WriteString(QStringLiteral("GRILLA"), QStringLiteral("ColorFilaA"),
                    ColorToString(DBGFrm->ColorFilaA()));
    ini.WriteString(QStringLiteral("GRILLA"), QStringLiteral("ColorFilaB"),
                    ColorToString(DBGFrm->ColorFilaB()));
    ini.WriteString(QStringLiteral("GRILLA"), QStringLiteral("ColorFoco"),
                    ColorToString(DBGFrm->ColorFoco()));
}

// -- column sum -------------------------------------------------------------------------------

void TfrmFormaMaestro::SumatoriaColumna1Click(TComponent*) {
    TDataSet* ds = MasterDataSet();
    auto* cds = qobject_cast<TClientDataSet*>(ds);
    if (!cds || !cds->Active() || cds->IsEmpty()) return;
    QString prefijo;
    if (auto* scds = qobject_cast<SClientDataSet*>(cds)) {
        const QString alias = AliasTablaPrincipal(scds->CommandText(), scds->SMainTable());
        if (!alias.isEmpty()) prefijo = alias.toUpper() + QStringLiteral(".");
    }
    TField* campo = nullptr;
    TWinControl* activo = ActiveControl();
    if (auto* edit = qobject_cast<TDBEdit*>(activo))
        campo = edit->Field();
    else if (activo == DBGFrm)
        campo = DBGFrm->SelectedField();
    if (!campo) return;
    const TFieldType tipo = campo->DataType();
    if (tipo != TFieldType::ftSmallint && tipo != TFieldType::ftInteger && tipo != TFieldType::ftFloat)
        throw Exception(QStringLiteral("Funcionalidad No Aplica Para Este Tipo de Dato!!!"));
    if (campo->FieldKind() != fkData) return;

    // Keywords are found in upper case, but the statement keeps its own case: its literals are
    // compared case-sensitively by the database.
    QString texto = Trim(cds->CommandText());
    const int orden = UpperCase(texto).indexOf(QStringLiteral("ORDER BY"));
    if (orden >= 0) texto = texto.left(orden);
    const int desde = UpperCase(texto).indexOf(QStringLiteral("FROM"));
    if (desde < 0) return;
    texto = texto.mid(desde);

    CdsTemporal->Close();
    CdsTemporal->SetCommandText(QStringLiteral(" SELECT SUM(") + prefijo + campo->FieldName().toUpper() +
                                QStringLiteral(")") + QStringLiteral("\r\n") + texto);
    CdsTemporal->Params().Clear();
    for (const TParam& p : cds->Params().Items())
        CdsTemporal->Params().CreateParam(p.DataType(), p.Name()).SetValue(p.Value());
    CdsTemporal->Open();
    const QVariant suma = CdsTemporal->Fields().isEmpty() ? Null() : CdsTemporal->Fields().first()->Value();
    CdsTemporal->Close();
    if (VarIsNull(suma) || VarIsEmpty(suma)) return;
    Application->MessageBox(campo->DisplayLabel() + QStringLiteral(" : ") +
                                FormatFloat(QStringLiteral("#,###.##"), suma.toDouble()),
                            Application->Title(), MB_OK | MB_ICONINFORMATION);
}

// -- audit-date filter ------------------------------------------------------------------------

QString TfrmFormaMaestro::ReconstruirSql(const QString& pStClausula, const QString& pStOrden) const {
    const QString base = gStSqlBase;
    const QString codigo = QString::number(Application->Tag());
    QString alias;
    if (auto* scds = qobject_cast<SClientDataSet*>(MasterDataSet()))
        alias = AliasTablaPrincipal(scds->CommandText(), scds->SMainTable());
    QString clausula = pStClausula;
    QString cabeza;
    // Without a WHERE in the base, the new clause is simply appended. Otherwise the company
    // condition, built from Application->Tag(), decides how much of the base is kept.
    const int where = base.toUpper().indexOf(QStringLiteral("WHERE"));
    if (where < 0) {
        cabeza = base;
    } else {
        QString resto = base.mid(where + 5);
        // Evens out the spacing so that the search text below matches: with code 5, "COD_EMPR =5"
        // becomes "COD_EMPR = 5".
        resto.replace(QStringLiteral("=") + codigo, QStringLiteral("= ") + codigo);
        const QString empresa = (alias.isEmpty() ? QString() : alias + QStringLiteral(".")) +
                                QStringLiteral("COD_EMPR = ") + codigo;
        if (!Trim(resto).toUpper().startsWith(empresa.toUpper())) {
            // The base's own WHERE starts with another condition: the new ones continue it.
            const QString normal = base.left(where + 5) + resto;
            // The base is cut where its company condition begins, since the new clause brings its
            // own. With alias A and code 5, "... WHERE A.X = 1 AND A.COD_EMPR = 5" keeps "...
            // WHERE A.X = 1 AND ", and the new clause follows without its WHERE.
            const int pos = normal.toUpper().indexOf(empresa.toUpper());
            cabeza = pos >= 0 ? normal.left(pos) : normal + QStringLiteral(" AND ");
            clausula.replace(QStringLiteral("WHERE"), QString(), Qt::CaseInsensitive);
        } else {
            // The base's conditions begin with the company condition, so the whole old WHERE part
            // is dropped and the new clause takes its place.
            cabeza = base.left(where);
        }
    }
    return cabeza + QStringLiteral(" ") + clausula + QStringLiteral(" ") + pStOrden;
}

void TfrmFormaMaestro::SpFiltroFechaClick(TComponent*) {
    const QString hoy = DateToStr(Date());
    for (TEdit* e : {EdtFecIfil, EdtFecFfil}) {
        e->SetParent(PnlFecFilt);
        e->SetEnabled(true);
        e->SetText(hoy);
    }
    SpFecFiltr->SetParent(PnlFecFilt);
    SpFecFiltr->SetNumGlyphs(2);
    SpFecFiltr->SetGlyph(LoadBitmapResource(QStringLiteral("FECHA1")));
    SpFecFiltr->OnClick = [this](TComponent* s) { SpFecFiltrClick(s); };
    PnlFecFilt->SetParent(DBGFrm->Parent());
    PnlFecFilt->SetBounds(456, 0, PnlFecFilt->Width(), PnlFecFilt->Height());
    PnlFecFilt->SetVisible(true);
    PnlFecFilt->BringToFront();
}

void TfrmFormaMaestro::EdtFecFiltKeyPress(TComponent*, QChar& Key) {
    // Besides digits and the date separator, the control characters 8 (backspace), 9 (tab) and 13
    // (enter) pass, as does 7. Other keys are replaced by character 0, which discards them.
    if (Key.isDigit() || Key == FormatSettings.DateSeparator || Key == QChar(8) || Key == QChar(9) ||
        Key == QChar(13) || Key == QChar(7))
        return;
    Key = QChar(0);
}

void TfrmFormaMaestro::EdtFecFiltExit(TComponent* Sender) {
    auto* edit = qobject_cast<TEdit*>(Sender);
    if (!edit) return;
    QDate fecha;
    if (!TryStrToDate(edit->Text(), fecha)) {
        // The focus goes back before the exception is thrown, so the user returns to the date that
        // needs correcting.
        edit->SetFocus();
        throw Exception(QStringLiteral("Formato de Fecha no Válido"));
    }
}

void TfrmFormaMaestro::SpFecFiltrClick(TComponent*) {
    TDataSet* ds = MasterDataSet();
    QString alias;
    if (auto* scds = qobject_cast<SClientDataSet*>(ds))
        alias = AliasTablaPrincipal(scds->CommandText(), scds->SMainTable());
    QDate inicio, fin;
    // The dates are parsed again because the check on leaving an edit keeps no result. A failure
    // here leaves the panel open, since it is hidden only at the end.
    if (!TryStrToDate(EdtFecIfil->Text(), inicio)) {
        EdtFecIfil->SetFocus();
        throw Exception(QStringLiteral("Formato de Fecha no válido"));
    }
    if (!TryStrToDate(EdtFecFfil->Text(), fin)) {
        PnlFecFilt->SetFocus();
        throw Exception(QStringLiteral("Formato de Fecha no válido"));
    }
    // Equal dates pass and select a single day.
    if (fin < inicio)
        throw Exception(QStringLiteral(
            "Fechas de Auditoria inconsistentes: La fecha inicial no puede ser mayor a la final"));

    const QString a = alias.isEmpty() ? QString() : alias + QStringLiteral(".");
    // The range includes its start and excludes its end, which is set to midnight after the last
    // day. From day 3 to day 5 it runs from day 3 at 00:00 up to, but not including, day 6 at
    // 00:00, so a record of day 5 at 23:59 is found.
    const QString clausula = QStringLiteral("WHERE ") + a + QStringLiteral("COD_EMPR = :P_COD_EMPR AND ") +
                             a + QStringLiteral("ACT_HORA >= :PDT_ACT_HORA_INIC AND ") + a +
                             QStringLiteral("ACT_HORA < :PDT_ACT_HORA_FINA");
    const QString orden = QStringLiteral("ORDER BY ") + a + QStringLiteral("ACT_HORA");

    if (auto* scds = qobject_cast<SClientDataSet*>(ds)) {
        // The values of the current parameters, restored after the new text is set.
        QList<TParam> guardados = scds->Params().Items();
        scds->Close();
        scds->SetCommandText(ReconstruirSql(clausula, orden));
        // Values are matched back by name, ignoring case; a saved parameter that the new text no
        // longer has is dropped.
        for (const TParam& g : guardados)
            for (TParam& p : scds->Params().Items())
                if (p.Name().compare(g.Name(), Qt::CaseInsensitive) == 0) {
                    p.SetDataType(g.DataType());
                    p.SetValue(g.Value());
                }
        // Does nothing when the text has no parameter of that name. The calls below must follow
        // the restore, or a second use of the filter would bring back the dates of the first.
        auto poner = [scds](const QString& nombre, TFieldType tipo, const QVariant& valor) {
            for (TParam& p : scds->Params().Items())
                if (p.Name().compare(nombre, Qt::CaseInsensitive) == 0) {
                    p.SetDataType(tipo);
                    p.SetValue(valor);
                }
        };
        poner(QStringLiteral("PDT_ACT_HORA_INIC"), TFieldType::ftDateTime, QDateTime(inicio, QTime(0, 0)));
        // The whole end day is included.
        poner(QStringLiteral("PDT_ACT_HORA_FINA"), TFieldType::ftDateTime,
              QDateTime(fin.addDays(1), QTime(0, 0)));
        poner(QStringLiteral("P_COD_EMPR"), TFieldType::ftSmallint,
              QVariant::fromValue(qint16(Application->Tag())));
        scds->Open();
        // Runs the dataset's scroll handler explicitly after reopening, for code that follows the
        // current record; the test covers a dataset without a handler.
        if (scds->AfterScroll) scds->AfterScroll(scds);
    }
    PnlFecFilt->SetParent(PnlMenu);
    PnlFecFilt->SetVisible(false);
}

// -- about box --------------------------------------------------------------------------------

void TfrmFormaMaestro::ImgTesmarClick(TComponent*) {
    // Created on the stack with a null owner, so no owner tries to free it as well when the method
    // ends.
    TFrmGnAcerc acerca(nullptr);
    acerca.PGn_Acercade(NotasTesmar->TituloForma(), gStPrograma, gStSvrVersion, gStSvrDate, gStVersionCliente,
                        gStFechaCliente);
    acerca.ShowModal();
}

void TfrmFormaMaestro::AcercadeTesmar1Click(TComponent* Sender) {
    ImgTesmarClick(Sender);
}
