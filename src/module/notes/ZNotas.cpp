#include "module/notes/ZNotas.h"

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
    if (value == FDataSet) return;
    FDataSet = value;
    if (!value) return;
    if (value->AfterScroll) FDataSetAfterScroll = value->AfterScroll;
    value->AfterScroll = [this](TDataSet* d) { DataSetAfterScroll(d); };
    if (value->AfterPost) FDataSetAfterPost = value->AfterPost;
    value->AfterPost = [this](TDataSet* d) { DataSetAfterPost(d); };
}

QString TZNotas::ValorTexto(const TField* field) {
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

void TZNotas::PonerGlyph(bool existen) {
    SetGlyph(LoadBitmapResource(existen ? QStringLiteral("NOTASB") : QStringLiteral("NOTAS")));
}

void TZNotas::Click() {
    TSpeedButton::Click();
    TNotasForm form(new TFrmNotas(Owner()));
    if (FCampo.isEmpty()) {
        form->PGenerarNotas(Owner(), FSERVIDOR, FUsuario, FForma, FTituloForma, QString(), QString(),
                            QString());
        PonerGlyph(
            form->PExistenNotas(Owner(), FSERVIDOR, FUsuario, FForma, QString(), QString(), QString()));
        return;
    }
    if (!FDataSet) throw Exception(QStringLiteral("La propiedad DataSet no ha sido asiganda."));
    TField* field = FDataSet->FieldByName(FCampo);
    const QString label = field->DisplayLabel();
    if (field->IsNull()) {
        form->PGenerarNotas(Owner(), FSERVIDOR, FUsuario, FForma, FTituloForma, FCampo, label, QString());
        PonerGlyph(form->PExistenNotas(Owner(), FSERVIDOR, FUsuario, FForma, FCampo, QString(), QString()));
        return;
    }
    const QString valor = ValorTexto(field);
    form->PGenerarNotas(Owner(), FSERVIDOR, FUsuario, FForma, FTituloForma, FCampo, label, valor);
    PonerGlyph(form->PExistenNotas(Owner(), FSERVIDOR, FUsuario, FForma, FCampo, valor, valor));
}

bool TZNotas::ExistenNotas() {
    TNotasForm form(new TFrmNotas(Owner()));
    return form->PExistenNotas(Owner(), FSERVIDOR, FUsuario, FForma, QString(), QString(), QString());
}

void TZNotas::Seguir() {
    if (!FDataSet) return;
    TField* field = FDataSet->FindField(FCampo);
    if (!field || field->IsNull()) return;
    const QString valor = ValorTexto(field);
    TNotasForm form(new TFrmNotas(Owner()));
    PonerGlyph(form->PExistenNotas(Owner(), FSERVIDOR, FUsuario, FForma, FCampo, valor, valor));
}

void TZNotas::DataSetAfterScroll(TDataSet* DataSet) {
    if (FDataSetAfterScroll) FDataSetAfterScroll(DataSet);
    Seguir();
}

void TZNotas::DataSetAfterPost(TDataSet* DataSet) {
    if (FDataSetAfterPost) FDataSetAfterPost(DataSet);
    Seguir();
}
