/*
 * Ties lookup buttons to the dataset fields they check. Conectar_Eventos walks the application's
 * forms, numbers each validating button, stores it in gBotones under that number and writes the
 * number into the tag of its first destination field. When that field is validated, ValidarCampo
 * turns the tag back into a button, adds the typed value as a condition to the button's SQL and
 * accepts the value if a row comes back. The handlers the field had before are kept in the button
 * and run once the value is accepted. Dataset, Variables and Destino must be set before the
 * wiring.
 */
#include "module/location/ZPField.h"

#include "module/data/USClientDataSet.h"
#include "module/location/DLLUFORM.h"
#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCustomForm.h"

#include <array>

namespace {

/// The buttons that validate, by number (index 0 unused).
std::array<QPointer<TZPField>, TZPField::MaxBotones + 1> gBotones;

// Used for both the condition text and the ParamByName lookup in ValidarCampo; the two must agree
// or the value is never bound.
const QString kParametroValor = QStringLiteral("PZPF_VALOR");

} // namespace

TZPField::TZPField(TComponent* AOwner)
    : TSpeedButton(AOwner), FSQL(new TStringList), FTitulos(new TStringList), FVariables(new TStringList),
      FValores(new TStringList), FDestino(new TStringList), FTitulo(QStringLiteral(" Lista de Valores ")) {
    SetNumGlyphs(2);
    SetGlyph(LoadBitmapResource(QStringLiteral("ZPFIELD")));
    SetWidth(24);
    SetHeight(21);
}

// Empties its own slot, so Boton gives nullptr for that number and a field still tagged with it is
// let through unchecked.
TZPField::~TZPField() {
    for (auto& boton : gBotones)
        if (boton == this) boton = nullptr;
    delete FSQL;
    delete FTitulos;
    delete FVariables;
    delete FValores;
    delete FDestino;
}

void TZPField::Asignar(TStringList* lista, const QStringList& v) {
    lista->Clear();
    lista->AddStrings(v);
}

void TZPField::SetSQL(const TStrings* value) {
    if (value)
        FSQL->Assign(*value);
    else
        FSQL->Clear();
}

void TZPField::SetTitulos(const TStrings* value) {
    if (value)
        FTitulos->Assign(*value);
    else
        FTitulos->Clear();
}

void TZPField::SetVariables(const TStrings* value) {
    if (value)
        FVariables->Assign(*value);
    else
        FVariables->Clear();
}

void TZPField::SetValores(const TStrings* value) {
    if (value)
        FValores->Assign(*value);
    else
        FValores->Clear();
}

void TZPField::SetDestino(const TStrings* value) {
    if (value)
        FDestino->Assign(*value);
    else
        FDestino->Clear();
}

void TZPField::SetDataSet(TDataSet* value) {
    if (value != FDataSet) FDataSet = value;
}

void TZPField::SetServidor(TCustomRemoteServer* value) {
    if (value != FServidor) FServidor = value;
}

void TZPField::Inicializar() {
    FSQL->Clear();
    FValores->Clear();
    FVariables->Clear();
    FDestino->Clear();
    FTitulos->Clear();
}

// Number 0 is out of range, so a field with tag 0 finds no button. A slot whose button was
// destroyed reads as nullptr through its QPointer.
TZPField* TZPField::Boton(int n) {
    return n >= 1 && n <= MaxBotones ? gBotones[size_t(n)].data() : nullptr;
}

void TZPField::LimpiarRegistro() {
    for (auto& boton : gBotones)
        boton = nullptr;
}

void TZPField::ErrorConfiguracion(const QString& mensaje) {
    Application->MessageBox(mensaje, Application->Title(), MB_OK | MB_ICONERROR);
    Application->Terminate();
}

// The checks build on each other: equal counts above zero guarantee a first entry in Destino,
// which Conectar_Eventos reads without asking again. Two variables against three destinations fail
// the first count check; none against none pass it and fail the next.
QString TZPField::ErrorParametrizacion() const {
    const QString nombre = Name();
    const QString componente = " Error en parametrización de componente [" + nombre + "] ";
    if (FDataBaseName.trimmed().isEmpty())
        return " Error pendiente definir nombre de base de datos en [" + nombre + "]";
    if (!FDataSet) return " Error pendiente definir query destino en [" + nombre + "]";
    if (FVariables->Count() != FDestino->Count())
        return componente + "número de campos en variables y destino deben ser iguales ";
    if (FVariables->Count() == 0) return componente + "campos en variables y destino no definidos ";
    for (int i = 0; i < FDestino->Count(); ++i) {
        const QString campo = FDestino->Strings(i).trimmed();
        if (!FDataSet->FindField(campo))
            return componente + "\r el campo [" + campo + "] no fue encontrado en query [" +
                   FDataSet->Name() + "]";
    }
    // ValidarCampo adds the dot itself, so an alias of "E." would give "E..COD".
    if (FAliasField.contains(QLatin1Char('.')))
        return componente + "\r caracter [.] no valido en propiedad [AliasName] ";
    return QString();
}

bool TZPField::Conectar_Eventos() {
    // Every call numbers all the buttons again from 1.
    LimpiarRegistro();
    int numero = 0;
    for (TComponent* owned : Application->Components()) {
        auto* form = qobject_cast<TCustomForm*>(owned);
        if (!form) continue;
        for (TComponent* component : form->Components()) {
            auto* boton = qobject_cast<TZPField*>(component);
            if (!boton || !boton->Validate()) continue;
            const QString error = boton->ErrorParametrizacion();
            if (!error.isEmpty()) {
                ErrorConfiguracion(error);
                return false;
            }
            // Counted before the slot is written: button 30 takes the last slot, and button 31
            // stops here instead of indexing past the end of the array.
            if (++numero > MaxBotones) {
                ErrorConfiguracion(
                    " Error se ha superado el máximo número \r de componentes lupa por aplicación [" +
                    QString::number(MaxBotones) + "]");
                return false;
            }
            // Not null here, because ErrorParametrizacion has just found every destination field.
            TField* campo = boton->DataSet()->FindField(boton->Destino()->Strings(0).trimmed());
            // Wiring again must not save the validation itself as the field's earlier handler.
            if (boton->FCampoConectado != campo) {
                boton->FOnValidateAnterior = campo->OnValidate;
                boton->FOnChangeAnterior = campo->OnChange;
                boton->FCampoConectado = campo;
            }
            campo->SetTag(numero);
            // The earlier change handler is taken off the field and runs through
            // LlamarEventosAnteriores, after the value has been accepted.
            campo->OnChange = nullptr;
            campo->OnValidate = [](TField* f) { ValidarCampo(f); };
            gBotones[size_t(numero)] = boton;
        }
    }
    return true;
}

void TZPField::LlamarEventosAnteriores(TField* Sender) {
    if (FOnValidateAnterior) FOnValidateAnterior(Sender);
    if (FOnChangeAnterior) FOnChangeAnterior(Sender);
}

void TZPField::ValidarCampo(TField* Sender) {
    // A tag raised by 1000 suspends the check: 1005 skips the query and runs just the earlier
    // handlers of button 5.
    const int t = Sender->Tag();
    if (t > 999) {
        if (TZPField* boton = Boton(t - 1000)) boton->LlamarEventosAnteriores(Sender);
        return;
    }
    TZPField* boton = Boton(t);
    if (!boton) return;
    if (Sender->IsNull()) {
        boton->FLookUpValue.clear();
        boton->LlamarEventosAnteriores(Sender);
        return;
    }
    if (boton->AssignSQL) boton->AssignSQL(boton);

    // The typed value travels as a parameter, never inside the statement's text.
    QString condicion = QStringLiteral(" ");
    if (!boton->FAliasField.isEmpty()) condicion += boton->FAliasField + ".";
    condicion += boton->FVariables->Count() > 0 ? boton->FVariables->Strings(0).trimmed() : QString();
    condicion += " = :" + kParametroValor + " ";
    // Works on a copy, so the condition does not pile up in FSQL from one validation to the next.
    QStringList lineas = boton->FSQL->ToStringList();
    bool insertada = false;
    for (QString& linea : lineas) {
        const int donde = linea.indexOf(QLatin1String("WHERE"));
        if (donde < 0) continue;
        // The 5 is the length of WHERE. With alias E and variable COD, "WHERE A = 1" becomes
        // "WHERE E.COD = :PZPF_VALOR  and  A = 1".
        linea.insert(donde + 5, condicion + " and ");
        insertada = true;
        break;
    }
    if (!insertada) lineas << "WHERE " + condicion;

    // Created at the first validation, owned by the button and reused afterwards.
    if (!boton->FCdsValida) {
        boton->FCdsValida = new SClientDataSet(boton);
        boton->FCdsValida->SetName(QStringLiteral("CdsValida"));
        boton->FCdsValida->SetProviderName(QStringLiteral("DtsPTemporal"));
    }
    SClientDataSet* cds = boton->FCdsValida;
    cds->Close();
    cds->SetRemoteServer(boton->Servidor());
    cds->SetCommandText(QString());
    cds->SetCommandText(lineas.join(QStringLiteral("\r\n")));
    TParam& valor = cds->Params().ParamByName(kParametroValor);
    valor.SetDataType(Sender->DataType());
    valor.SetValue(Sender->Value());
    cds->Open();
    if (cds->IsEmpty()) {
        cds->Close();
        Application->MessageBox(" Valor para campo [" + Sender->DisplayLabel() + "] no valido ",
                                Application->Title(), MB_OK | MB_ICONERROR);
        // With AbortOnError the rejected value is left in the field. In both cases Abort then
        // leaves through an exception, so neither the lookup value nor the earlier handlers are
        // reached.
        if (!boton->FAbortOnError) Sender->Clear();
        Abort();
    }
    // Gets the open result, so it has to come before Close.
    AsignarLookUpValue(boton, cds);
    cds->Close();
    boton->LlamarEventosAnteriores(Sender);
}
