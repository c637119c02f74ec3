/*
 * Shows in the button's picture whether notes exist and opens the notes form on a click. The
 * dataset's scroll and post events lead to Seguir, which takes the key of the current record as
 * text and looks for a kept answer before Consultar asks the server. A click shows the form
 * modelled on the same key, then asks again, since notes may have changed. Kept answers hold for
 * one combination of form, field, user and server, and for as long as the process-wide change
 * counter stands still.
 */
#include "module/notes/ZNotas.h"

#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/notes/UNotas.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Resources.h"

#include <memory>

namespace {

/// A notes form for one call, freed after it.
using TNotasForm = TScopedForm<TFrmNotas>;

} // namespace

TZNotas::TZNotas(TComponent* aowner) : TSpeedButton(aowner) {
    SetGlyph(LoadBitmapResource(QStringLiteral("NOTAS")));
    SetNumGlyphs(1);
    SetWidth(28);
    SetHeight(28);
    SetFlat(true);
}

TZNotas::~TZNotas() = default;

void TZNotas::SetDataSet(TDataSet* value) {
    // Assigning the same dataset twice must stop here. Otherwise the button's own handler would be
    // saved as the earlier one, and DataSetAfterScroll would call itself without end.
    if (value == FDataSet) return;
    FDataSet = value;
    if (!value) return;
    if (value->AfterScroll) FDataSetAfterScroll = value->AfterScroll;
    value->AfterScroll = [this](TDataSet* d) { DataSetAfterScroll(d); };
    if (value->AfterPost) FDataSetAfterPost = value->AfterPost;
    value->AfterPost = [this](TDataSet* d) { DataSetAfterPost(d); };
}

QString TZNotas::ValorTexto(const TField* field) {
    // Click and Seguir both file a key through this conversion, so the two look for the same text.
    // Both deal with a null field before calling it.
    switch (field->DataType()) {
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
        return QString::number(field->AsLargeInt());
    case TFieldType::ftFloat:
        return FloatToStr(field->AsFloat());
    case TFieldType::ftDateTime:
        return DateTimeToStr(field->AsDateTime());
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
        return field->AsString();
    default:
        return QString();
    }
}

void TZNotas::SetForma(const QString& value) {
    if (value != FForma) OlvidarRespuestas();
    FForma = value;
}

void TZNotas::SetCampo(const QString& value) {
    if (value != FCampo) OlvidarRespuestas();
    FCampo = value;
}

void TZNotas::SetUsuario(const QString& value) {
    if (value != FUsuario) OlvidarRespuestas();
    FUsuario = value;
}

void TZNotas::SetServidor(SDCOMConnection* value) {
    if (value != FSERVIDOR) OlvidarRespuestas();
    FSERVIDOR = value;
}

// Answers are keyed by value alone, so a change of form, field, user or server makes them all
// meaningless; those setters come here first.
void TZNotas::OlvidarRespuestas() {
    FExisten.clear();
}

bool TZNotas::Consultar(const QString& campo, const QString& valor) {
    if (!FQryExiste) {
        FQryExiste = new SClientDataSet(this);
        FQryExiste->SetName(QStringLiteral("QryExiste"));
        FQryExiste->SetProviderName(QStringLiteral("DtsPExiste"));
    }
    // Set on each call because Servidor may have changed since the query was made.
    FQryExiste->SetRemoteServer(FSERVIDOR);
    const bool existen = TFrmNotas::ContarNotas(*FQryExiste, FUsuario, FForma, campo, valor);
    // Answers from before the last saved or deleted note are dropped before the new one goes in,
    // so the new one survives. Form-level answers are not kept: they have no key value to be told
    // apart by.
    if (FCambiosVistos != TFrmNotas::CambiosNotas()) {
        FExisten.clear();
        FCambiosVistos = TFrmNotas::CambiosNotas();
    }
    if (!campo.isEmpty()) FExisten.insert(valor, existen);
    return existen;
}

void TZNotas::PonerGlyph(bool existen) {
    // The optional starts empty and equals neither true nor false, so the first answer loads a
    // picture; later equal answers skip the reload.
    if (FGlyphExisten == existen) return;
    FGlyphExisten = existen;
    SetGlyph(LoadBitmapResource(existen ? QStringLiteral("NOTASB") : QStringLiteral("NOTAS")));
}

void TZNotas::Click() {
    TSpeedButton::Click();
    if (FCampo.isEmpty()) {
        {
            TNotasForm form(new TFrmNotas(Owner()));
            form->PGenerarNotas(Owner(), FSERVIDOR, FUsuario, FForma, FTituloForma, QString(), QString(),
                                QString());
        }
        PonerGlyph(Consultar(QString(), QString()));
        return;
    }
    if (!FDataSet) throw Exception(QStringLiteral("La propiedad DataSet no ha sido asiganda."));
    TField* field = FDataSet->FieldByName(FCampo);
    const QString label = field->DisplayLabel();
    const QString valor = field->IsNull() ? QString() : ValorTexto(field);
    {
        TNotasForm form(new TFrmNotas(Owner()));
        form->PGenerarNotas(Owner(), FSERVIDOR, FUsuario, FForma, FTituloForma, FCampo, label, valor);
    }
    PonerGlyph(Consultar(FCampo, valor));
}

bool TZNotas::ExistenNotas() {
    return Consultar(QString(), QString());
}

void TZNotas::Seguir() {
    if (!FDataSet) return;
    TField* field = FDataSet->FindField(FCampo);
    if (!field || field->IsNull()) return;
    const QString valor = ValorTexto(field);
    // Moving back to a record already seen costs no trip to the server while no note has changed.
    if (FCambiosVistos == TFrmNotas::CambiosNotas())
        if (auto hit = FExisten.constFind(valor); hit != FExisten.constEnd()) {
            PonerGlyph(hit.value());
            return;
        }
    PonerGlyph(Consultar(FCampo, valor));
}

void TZNotas::DataSetAfterScroll(TDataSet* DataSet) {
    if (FDataSetAfterScroll) FDataSetAfterScroll(DataSet);
    Seguir();
}

void TZNotas::DataSetAfterPost(TDataSet* DataSet) {
    if (FDataSetAfterPost) FDataSetAfterPost(DataSet);
    Seguir();
}
