#pragma once
// The notes button of a form's toolbar: opens the notes of the form, or of the current record of
// its dataset, and shows in its picture whether such notes exist, following the dataset as the
// user moves and saves.

#include "module/data/USDCOMConnection.h"
#include "platform/db/TDataSet.h"
#include "platform/ui/TSpeedButton.h"

#include <QHash>
#include <QPointer>
#include <optional>

class SClientDataSet;
class TField;

class TZNotas : public TSpeedButton {
    Q_OBJECT
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString TituloForma READ TituloForma WRITE SetTituloForma)
    Q_PROPERTY(QString Forma READ Forma WRITE SetForma)
    Q_PROPERTY(QString Campo READ Campo WRITE SetCampo)
    Q_PROPERTY(QString Usuario READ Usuario WRITE SetUsuario)
    Q_PROPERTY(SDCOMConnection* Servidor READ Servidor WRITE SetServidor)

public:
    /// Picture "NOTAS", 28 x 28, flat.
    explicit TZNotas(TComponent* aowner = nullptr);
    ~TZNotas() override;

    TDataSet* DataSet() const { return FDataSet; }
    /// Installs the button's AfterScroll and AfterPost on the dataset, keeping the ones there to
    /// call first; nil only forgets the dataset.
    void SetDataSet(TDataSet* value);
    const QString& TituloForma() const { return FTituloForma; }
    void SetTituloForma(const QString& value) { FTituloForma = value; }
    const QString& Forma() const { return FForma; }
    void SetForma(const QString& value);
    const QString& Campo() const { return FCampo; }
    void SetCampo(const QString& value);
    const QString& Usuario() const { return FUsuario; }
    void SetUsuario(const QString& value);
    SDCOMConnection* Servidor() const { return FSERVIDOR; }
    void SetServidor(SDCOMConnection* value);

    void Click() override;
    /// Whether the form has notes the user may see (form-level notes).
    bool ExistenNotas();

    /// The text a key value is filed under: integers in decimal, floats and date-times in the
    /// standard conversions, strings as they are; any other type gives "".
    static QString ValorTexto(const TField* field);

private:
    void DataSetAfterScroll(TDataSet* DataSet);
    void DataSetAfterPost(TDataSet* DataSet);
    void Seguir();
    void PonerGlyph(bool existen);
    /// Asks the server whether notes of the field and value exist (form-level with an empty
    /// field) and keeps the answer for the value.
    bool Consultar(const QString& campo, const QString& valor);
    void OlvidarRespuestas();

    QPointer<SDCOMConnection> FSERVIDOR;
    QString FTituloForma;
    QString FForma;
    QString FCampo;
    QString FUsuario;
    QPointer<TDataSet> FDataSet;
    std::function<void(TDataSet*)> FDataSetAfterScroll;
    std::function<void(TDataSet*)> FDataSetAfterPost;
    /// The count query of the button, made on first use; the notes form is built only to show.
    SClientDataSet* FQryExiste = nullptr;
    /// Answers by key value, good until a note is saved or deleted (TFrmNotas::CambiosNotas).
    QHash<QString, bool> FExisten;
    quint64 FCambiosVistos = 0;
    std::optional<bool> FGlyphExisten;
};
