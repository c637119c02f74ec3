/*
 * On a click, reads up to four division codes from the current record, hands them to the picker
 * form and writes them back through the same field list. FCampos ties the steps together: a
 * position in it is also the position in the code array, so reading and writing must use the same
 * order. The data source and the server are not owned; Notification clears either pointer when its
 * component is removed. The record is put into edit or insert state between the picker and the
 * writes, since EscribirCodigo ignores a data set in any other state.
 */
#include "module/controls/ZsDivPol.h"

#include "module/controls/UArbolPolitica.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Resources.h"

#include <array>

TZsDivPol::TZsDivPol(TComponent* AOwner) : TSpeedButton(AOwner) {
    SetGlyph(LoadBitmapResource(QStringLiteral("ZsDivPol")));
    SetFlat(true);
    SetNumGlyphs(2);
    SetWidth(28);
    SetHeight(28);
}

void TZsDivPol::SetDataSource(TDataSource* value) {
    FDataSource = value;
    if (!value) return;
    FreeNotification(value);
    if (!FRemoteServer)
        if (auto* cds = qobject_cast<TClientDataSet*>(value->DataSet())) SetRemoteServer(cds->RemoteServer());
}

void TZsDivPol::SetRemoteServer(TCustomRemoteServer* value) {
    FRemoteServer = value;
    if (value) FreeNotification(value);
}

void TZsDivPol::Notification(TComponent* component, TOperation operation) {
    TSpeedButton::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == FDataSource) FDataSource = nullptr;
    if (component == FRemoteServer) FRemoteServer = nullptr;
}

short TZsDivPol::LeerCodigo(TDataSet* dataSet, int posicion) const {
    try {
        if (posicion >= FCampos.size()) return 0;
        TField* field = dataSet->FindField(FCampos.at(posicion));
        if (!field || field->IsNull() || field->AsInteger() <= 0) return 0;
        return short(field->AsInteger());
    } catch (const Exception&) {
        // A value that is not a number counts as no code.
        return 0;
    }
}

void TZsDivPol::EscribirCodigo(TDataSet* dataSet, int posicion, short codigo) const {
    // With two names in FCampos, positions 2 and 3 are dropped here and read as 0 by LeerCodigo.
    if (posicion >= FCampos.size()) return;
    if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) return;
    // Zero passes and is written as it stands; only negative codes are skipped.
    if (codigo < 0) return;
    if (TField* field = dataSet->FindField(FCampos.at(posicion))) field->SetAsInteger(codigo);
}

void TZsDivPol::Click() {
    TSpeedButton::Click();
    // These checks stand outside the try, so their messages do not pass through RaiseWithContext.
    if (!FDataSource) throw Exception(QStringLiteral("No se ha asociado un Datasource."));
    TDataSet* dataSet = FDataSource->DataSet();
    if (!dataSet) throw Exception(QStringLiteral("El Datasource asociado no posee un dataset asignado"));
    if (!FRemoteServer)
        if (auto* cds = qobject_cast<TClientDataSet*>(dataSet)) FRemoteServer = cds->RemoteServer();
    if (!FRemoteServer) throw Exception(QStringLiteral("No se ha asociado un servidor DCOM válido"));

    try {
        TScopedForm<TFrmPolitica> form(CreateForm<TFrmPolitica>(Owner()));
        std::array<short, 4> codigos{};
        for (int i = 0; i < 4; ++i)
            codigos[size_t(i)] = LeerCodigo(dataSet, i);
        // The array follows FCampos (country, department, municipality, locality), but the call
        // takes the last three in reverse, hence the indices 0, 3, 2, 1.
        form->CapturaDivision2(FRemoteServer, codigos[0], codigos[3], codigos[2], codigos[1]);
        if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) {
            if (dataSet->IsEmpty())
                dataSet->Append();
            else
                dataSet->Edit();
        }
        for (int i = 0; i < 4; ++i)
            EscribirCodigo(dataSet, i, codigos[size_t(i)]);
    } catch (...) {
        RaiseWithContext(QStringLiteral("Error asignando División Política: "));
    }
}
