#pragma once
// The root of every client form of the suite: server functions called through "Generic", values
// out of variant arrays, text between markers, enabling groups of controls, page-control tabs, a
// one-question option dialog, the extra datasets of the Excel export, and the form side of
// interface translation.

#include "platform/db/TClientDataSet.h"
#include "platform/ui/TForm.h"
#include "platform/ui/UITypes.h"

#include <QPointer>
#include <memory>
#include <vector>

class SDCOMConnection;
class TCustomRemoteServer;
class TControl;
class TWinControl;
class TPageControl;
class TDataModule;

/// Components the master form keeps for its whole life, found by name; the list frees them.
class TZListComponents {
public:
    TZListComponents() = default;
    /// Frees every entry still alive, last to first.
    ~TZListComponents();

    TZListComponents(const TZListComponents&) = delete;
    TZListComponents& operator=(const TZListComponents&) = delete;

    /// Appends an ownerless component (the list frees it); result its index.
    int Add(TComponent* aComponent);
    int Count() const { return int(FItems.size()); }
    TComponent* Items(int aIndex) const { return FItems.value(aIndex).data(); }
    /// The first entry whose trimmed, upper-cased name equals the trimmed, upper-cased `aName`.
    TComponent* ItemByName(const QString& aName) const;
    /// The entry of that name exists and is of class `aClass` (or derives from it).
    bool ItemIs(const QString& aName, const char* aClass) const;
    /// The entry at that position is non-nil and of class `aClass`.
    bool ItemIs(int aIndex, const char* aClass) const;
    void Clear();

private:
    QList<QPointer<TComponent>> FItems;
};

/// One extra dataset offered by the Excel export. A component so that it can be the sender of
/// OnBeforeExport.
class TZDatasetToExportItem : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Titulo READ Titulo WRITE SetTitulo)
    Q_PROPERTY(QString SQLInicial READ SQLInicial)

public:
    TZDatasetToExportItem() : TComponent(nullptr) {}

    const QString& Titulo() const { return FTitulo; }
    void SetTitulo(const QString& value) { FTitulo = value; }
    TClientDataSet* DataSet() const { return FDataSet.data(); }
    /// Also stores the dataset's command text, trimmed, as SQLInicial.
    void SetDataSet(TClientDataSet* value);
    const QString& SQLInicial() const { return FSQLInicial; }
    /// Called with the item as sender just before the dataset is re-opened for export.
    TNotifyEvent OnBeforeExport;

private:
    QString FTitulo;
    QPointer<TClientDataSet> FDataSet;
    QString FSQLInicial;
};

/// The extra datasets of the Excel export, each at most once; the list frees its items.
class TZDatasetToExportList {
public:
    TZDatasetToExportList() = default;
    ~TZDatasetToExportList();

    TZDatasetToExportList(const TZDatasetToExportList&) = delete;
    TZDatasetToExportList& operator=(const TZDatasetToExportList&) = delete;

    /// 0 and no change when the dataset is listed already; otherwise the new item's index.
    int Add(TClientDataSet* aDataset, const QString& aTitulo, TNotifyEvent aOnBeforeExport = {});
    /// Position of the item holding the dataset, -1 when none.
    int IndexOf(const TClientDataSet* aDataset) const;
    int Count() const { return int(FItems.size()); }
    TZDatasetToExportItem* Items(int aIndex) const { return FItems.at(std::size_t(aIndex)).get(); }
    void Delete(int aIndex);
    void Clear();
    /// The leading strings that are not blank (trimmed), then every item's trimmed title.
    QStringList Titulos(const QStringList& aLeading) const;

private:
    std::vector<std::unique_ptr<TZDatasetToExportItem>> FItems;
};

/// Created and freed by the master form; live as long as it does.
extern TZListComponents* gLstComponentes;
extern TZDatasetToExportList* gLstExportar;

class TFrmCliAncestro : public TForm {
    Q_OBJECT

public:
    /// The form resource: caption "FrmCliAncestro", Tahoma 8 points, a 527 x 242 client area.
    explicit TFrmCliAncestro(TComponent* AOwner = nullptr);
    ~TFrmCliAncestro() override;

    /// Clears the out parameters and calls the server function through the connection.
    int ExecRemoteFunction(SDCOMConnection* DCOMConn, const QString& FunctionName, const QVariant& pDataIn,
                           QVariant& pDataOut, QString& pStError);
    /// The server function `FunctionName` through the dispatch method "Generic": the request is
    /// [FunctionName, pDataIn...], the reply [error text, results...]; pDataOut receives the
    /// results. Never raises: a local failure is result 1 with its message in pStError.
    static int ExecRemoteFunctionTS(SDCOMConnection* DCOMConn, const QString& FunctionName,
                                    const QVariant& pDataIn, QVariant& pDataOut, QString& pStError);
    static int ExecRemoteFunctionTS(TCustomRemoteServer* DCOMConn, const QString& FunctionName,
                                    const QVariant& pDataIn, QVariant& pDataOut, QString& pStError);

    /// Element `ValIndex` of the array when it is there and neither Empty nor Null; else the
    /// default (Null when the default is Empty or Null).
    static QVariant ValOfVarArray(const QVariant& Value, int ValIndex, const QVariant& DefaultValue);
    static QVariant ValOfVarArray(const QVariant& Value, int ValIndex);

    /// The text between markers A and B of S (with both markers when IncludeAB); "[BOF]" and
    /// "[EOF]" stand for the start and the end of S.
    static QString CopyFromTo(const QString& S, const QString& A, const QString& B, bool IncludeAB);

    /// Centres the control in the parent's size (vertically too when doVertical).
    static void CenterControl(TControl* aControl, TControl* aParent, bool doVertical);

    /// Enables or disables the control and everything inside it; its Color becomes aClEnabled or
    /// aClDisabled (clNone leaves the colour as it is).
    static void PropagateEnable(TControl* pControl, bool Value, TColor aClEnabled, TColor aClDisabled);
    static void PropagateEnable(TWinControl* pControl, bool Value, TColor aClEnabled, TColor aClDisabled);
    static void PropagateEnable(const QList<TControl*>& pControls, bool Value, TColor aClEnabled,
                                TColor aClDisabled);
    static void PropagateEnable(const QList<TWinControl*>& pControls, bool Value, TColor aClEnabled,
                                TColor aClDisabled);

    /// Optionally hides every tab, activates page aPageIndex when it exists, and shows or hides
    /// the active page's tab.
    static void SetPageControlTab(TPageControl* aPageControl, int aPageIndex, bool ActivePageTabVisible,
                                  bool HideTabs);

    /// A dialog with one radio group of options and "Aceptar"/"Cancelar"; the chosen index, or -1.
    static int InputOptionSelect(const QString& aCaption, const QStringList& aOptions, int aItemIndex,
                                 const QString& aGroupCaption = QString());

    /// Adds a dataset to gLstExportar (created when missing).
    void ExportarConDetalle_Agregar(TClientDataSet* aDataSet, const QString& aTitulo,
                                    TNotifyEvent aOnBeforeExport = {});
    /// Removes the dataset's entry from gLstExportar when it is listed.
    void ExportarConDetalle_Eliminar(TClientDataSet* aDataSet);

    /// Reads the user's language and the translation-service address with `pCdsTemporal` and
    /// gives the service's definition to the translation components. Lookup failures raise;
    /// a failing service leaves the interface untranslated.
    void InicLanguage(TClientDataSet* pCdsTemporal, const QString& gStCodiUsua, const QString& gStNombProg);
    /// Translates a form or a data module with ZLngDefiTesmar and the form's own translation
    /// components.
    void Traducir(TForm* aForm);
    void Traducir(TDataModule* aDataModule);

private:
    template <class T> void TraducirComponente(T* aComponent);
};
