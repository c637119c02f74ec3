#pragma once
// TZPField: the lookup button beside an edit field. A click lists the rows of its SQL in the
// record picker and writes the chosen row's columns into fields of its dataset. Conectar_Eventos
// also makes the first destination field check typed values against the same SQL.

#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TSpeedButton.h"

#include <QPointer>
#include <functional>

class TField;
class SClientDataSet;

using TFieldNotifyEvent = std::function<void(TField* Sender)>;

class TZPField : public TSpeedButton {
    Q_OBJECT
    Q_PROPERTY(QStringList SQL READ SQLList WRITE SetSQLList)
    Q_PROPERTY(QString Titulo READ Titulo WRITE SetTitulo)
    Q_PROPERTY(QStringList Titulos READ TitulosList WRITE SetTitulosList)
    Q_PROPERTY(QStringList Variables READ VariablesList WRITE SetVariablesList)
    Q_PROPERTY(QStringList Destino READ DestinoList WRITE SetDestinoList)
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(TCustomRemoteServer* Servidor READ Servidor WRITE SetServidor)
    Q_PROPERTY(QString DataBaseName READ DataBaseName WRITE SetDataBaseName)
    Q_PROPERTY(QString AliasField READ AliasField WRITE SetAliasField)
    Q_PROPERTY(bool Validate READ Validate WRITE SetValidate)
    Q_PROPERTY(bool AbortOnError READ AbortOnError WRITE SetAbortOnError)
    Q_PROPERTY(QString LookUpField READ LookUpField WRITE SetLookUpField)

public:
    /// At most this many buttons validate per application.
    static constexpr int MaxBotones = 30;

    explicit TZPField(TComponent* AOwner = nullptr);
    ~TZPField() override;

    TStrings* SQL() const { return FSQL; }
    void SetSQL(const TStrings* value);
    TStrings* Titulos() const { return FTitulos; }
    void SetTitulos(const TStrings* value);
    TStrings* Variables() const { return FVariables; }
    void SetVariables(const TStrings* value);
    TStrings* Valores() const { return FValores; }
    void SetValores(const TStrings* value);
    TStrings* Destino() const { return FDestino; }
    void SetDestino(const TStrings* value);

    QStringList SQLList() const { return FSQL->ToStringList(); }
    void SetSQLList(const QStringList& v) { Asignar(FSQL, v); }
    QStringList TitulosList() const { return FTitulos->ToStringList(); }
    void SetTitulosList(const QStringList& v) { Asignar(FTitulos, v); }
    QStringList VariablesList() const { return FVariables->ToStringList(); }
    void SetVariablesList(const QStringList& v) { Asignar(FVariables, v); }
    QStringList DestinoList() const { return FDestino->ToStringList(); }
    void SetDestinoList(const QStringList& v) { Asignar(FDestino, v); }

    QString Titulo() const { return FTitulo; }
    void SetTitulo(const QString& value) { FTitulo = value; }
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    TCustomRemoteServer* Servidor() const { return FServidor; }
    void SetServidor(TCustomRemoteServer* value);
    QString DataBaseName() const { return FDataBaseName; }
    void SetDataBaseName(const QString& value) { FDataBaseName = value; }
    QString AliasField() const { return FAliasField; }
    void SetAliasField(const QString& value) { FAliasField = value; }
    bool Validate() const { return FValidate; }
    void SetValidate(bool value) { FValidate = value; }
    bool AbortOnError() const { return FAbortOnError; }
    void SetAbortOnError(bool value) { FAbortOnError = value; }
    QString LookUpField() const { return FLookUpField; }
    void SetLookUpField(const QString& value) { FLookUpField = value; }
    QString LookUpValue() const { return FLookUpValue; }
    void SetLookUpValue(const QString& value) { FLookUpValue = value; }

    /// Called to (re)build SQL, Titulos, Variables and Destino before each use.
    TNotifyEvent AssignSQL;

    /// Empties SQL, Valores, Variables, Destino and Titulos.
    void Inicializar();
    /// Wires validation for every lookup button with Validate on every form of the application.
    /// A configuration error is shown and ends the application; false then.
    bool Conectar_Eventos();
    /// The registered button of number `n` (1 to MaxBotones), or nullptr.
    static TZPField* Boton(int n);
    /// Forgets every registered button (a module unload).
    static void LimpiarRegistro();

    /// The OnValidate the wiring puts on the first destination field; the field's tag names the
    /// registered button that checks it.
    static void ValidarCampo(TField* Sender);
    /// The field's handlers found when the validation was wired, and that field.
    TFieldNotifyEvent FOnValidateAnterior;
    TFieldNotifyEvent FOnChangeAnterior;
    QPointer<TField> FCampoConectado;

private:
    static void Asignar(TStringList* lista, const QStringList& v);
    /// A configuration message of the wiring, then the application ends.
    static void ErrorConfiguracion(const QString& mensaje);
    /// The first configuration error of the button, or "" when it may be wired.
    QString ErrorParametrizacion() const;
    void LlamarEventosAnteriores(TField* Sender);

    TStringList* FSQL;
    TStringList* FTitulos;
    TStringList* FVariables;
    TStringList* FValores;
    TStringList* FDestino;
    QString FTitulo;
    QPointer<TDataSet> FDataSet;
    QPointer<TCustomRemoteServer> FServidor;
    QString FDataBaseName;
    QString FAliasField;
    bool FValidate = false;
    bool FAbortOnError = false;
    QString FLookUpField;
    QString FLookUpValue;
    /// Runs the validation query.
    SClientDataSet* FCdsValida = nullptr;
};
