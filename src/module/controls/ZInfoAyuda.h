#pragma once
// TZInfoAyuda: field help. Registered labels of a form become links: clicking one starts the
// related program, or opens the related web page, filtered on the value of the field the label
// describes. The grid's title links (UTesmarDBgrid) open their links the same way, through the
// helpers below.
//
// A link path is a program command line ("c:\Tesmar\Programas\ZGnCcost.exe 1 ZGnCcost") or a web
// address (a path containing "HTTP" in any case) whose parameters travel scrambled in "K=".
// Programs are started with their arguments handed over one by one; the filter condition, built
// from data, is always a single argument and never reaches a shell.

#include "platform/rtl/DynLibs.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/UITypes.h"

#include <QPointer>
#include <QVariantList>
#include <memory>
#include <vector>

class TLabel;
class TDataSet;
class TField;

// ---- links shared by the field help and the grid ----

/// The product identification handed to the parameter library before every web link.
inline const QString SProductoTesmar = QStringLiteral("Tesmar by Corvel V14.0");

/// The suite's scrambling of link parameters (not a cipher): every character code plus a fixed
/// offset, characters at even positions first, then those at odd positions backwards, each
/// written as three decimal digits. Characters beyond Latin-1 are first written as the percent
/// escapes of their UTF-8 bytes, so that every group keeps three digits.
QString CodificarK(const QString& pTexto);
/// Reverses CodificarK. Raises EConvertError for a group that is not three digits.
QString DecodificarK(const QString& pTexto);
/// True for a web address: the path contains "HTTP" in any case.
bool EsVinculoWeb(const QString& pPath);
/// A field's value as a filter condition for the linked program:
/// string fields "AND UPPER(<name>) = UPPER (<'text'>)", others "AND <name>=<text>"; "" when the
/// field's text is empty.
QString CondicionCampo(TField* pField);
/// The address a web link opens: the decoded "K=" parameters with the company `pEmpresa` written
/// over the leading number of the third one, the condition appended, encoded again.
QString ConstruirVinculoWeb(const QString& pPath, const QString& pCondicion, int pEmpresa);
/// Calls "SetParams" of the parameter library with the product identification, then opens the
/// address in the web browser. Raises Exception when the parameter library cannot be loaded.
void AbrirVinculoWeb(const QString& pPath, const QString& pCondicion, int pEmpresa);
/// The company a link uses: COD_EMPR of the dataset when it has that field, else the
/// application's current company.
int EmpresaVinculo(TDataSet* pDataSet);
/// Starts the program of a link path: the path up to its first blank is the program, the
/// following words its first arguments, the condition one more argument. False when it could not
/// be started (not reported to the user).
bool EjecutarVinculo(const QString& pPath, const QString& pCondicion);

// ---- the field help ----

/// One registered label.
class TInfoAyudaControls {
public:
    TInfoAyudaControls(TLabel* pOBjectoLabel, quintptr pHandleTareas, const QString& pParametros,
                       const QString& pPath);
    /// The label, or null once it is gone.
    QPointer<TLabel> ObjetoLabel;
    QString Path;
    QString Parametros;
    /// The host's task window; kept for programs that live in a library.
    quintptr HandleTareas = 0;
};

class TZInfoAyuda : public TComponent {
    Q_OBJECT

public:
    explicit TZInfoAyuda(TComponent* AOwner = nullptr);
    /// Unhooks the labels and frees the program-update library.
    ~TZInfoAyuda() override;

    /// Replaces the registered labels: one entry for each element of `pLabels` that is a label,
    /// with the path of the same index (paths: variant array). Nothing when the counts differ.
    void AsignarEventosMouseDown(const QList<TComponent*>& pLabels, const QVariantList& pPaths);
    /// Adds entries for programs in libraries: element i of `pPaths` is [path, parameters] for
    /// label i; elements with a null path, or that are not such a pair, are skipped.
    void AsignarEventosMouseDownDLL(const QList<TComponent*>& pLabels, quintptr pHandleTareas,
                                    const QVariantList& pPaths);
    /// The key pairs of a label: the k-th names of both ";"-separated lists form the k-th pair
    /// (campo: the column the linked program filters; llave: the field of the label's dataset).
    void CrearLlavesInformacion(const QString& pStringCampos, const QString& pStringLlaves,
                                TComponent* PLblInfo);
    void GenerarInfoLabels(TLabel* pLabel, const QString& pPath, quintptr pHandleTareas,
                           const QString& pParametros);
    /// Hooks every registered label: hand cursor, blue while the mouse is over it, click opens.
    void AsignarEventosMouseControls();
    /// Unhooks the labels and forgets them.
    void LiberarControles();

    /// A click on a registered label: opens each of its links. Entries with parameters (programs
    /// inside a library) are kept but start nothing.
    void ClickEtiqueta(TComponent* Sender);
    /// The filter condition of a label from the current record of its dataset.
    QString CondicionEtiqueta(TLabel* pLabel) const;

    int Count() const { return int(FListaObjetosControls.size()); }
    const TInfoAyudaControls& Items(int index) const { return *FListaObjetosControls.at(size_t(index)); }

    quint8 FByIntervalo = 0;
    /// One line of "campo,llave;" pairs per label, the label as the line's object.
    TStringList ListaObjetosLLaves;
    quint8 gByPunteroCola = 0;
    /// The program-update library, loaded at the first program start and kept.
    HMODULE gHzelsrlocal = nullptr;

private:
    /// The handlers a label had before it was hooked.
    struct THooked {
        QPointer<TLabel> Label;
        TNotifyEvent OnClick, OnMouseEnter, OnMouseLeave;
        TCursor Cursor = crDefault;
    };
    void AbrirPrograma(const TInfoAyudaControls& entry, const QString& condicion);
    void AvisarActualizacion(const QString& path);

    std::vector<std::unique_ptr<TInfoAyudaControls>> FListaObjetosControls;
    std::vector<THooked> FHooked;
};
