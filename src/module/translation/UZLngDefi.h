#pragma once
// The translation component: holds a translation definition in JSON ("texto", "etiqueta" and
// "campo", each with its "traducciones") and applies it to the components of a form or a data
// module: captions, hints, list items, field labels and the captions of labels bound to fields.

#include "platform/rtl/TComponent.h"
#include "platform/rtl/TStringList.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class TControl;
class TForm;
class TDataModule;
class TDataSet;
class TZLngOwnedCollection;

/// One translation.
class TZLanguage {
public:
    QString TRA_DUCC;
};

/// An item of a translation collection; inactive items are ignored.
class TZLngCollectionItem {
public:
    explicit TZLngCollectionItem(TZLngOwnedCollection* Collection = nullptr);
    virtual ~TZLngCollectionItem();

    TZLngCollectionItem(const TZLngCollectionItem&) = delete;
    TZLngCollectionItem& operator=(const TZLngCollectionItem&) = delete;

    bool Activo() const { return FActivo; }
    void SetActivo(bool value) { FActivo = value; }
    TZLngOwnedCollection* Collection() const { return FCollection; }
    /// Position in the collection, -1 outside one.
    int Index() const;
    virtual QString DisplayName() const;
    /// Copies what the item type copies from another item.
    virtual void Assign(const TZLngCollectionItem& Source);

private:
    friend class TZLngOwnedCollection;
    TZLngOwnedCollection* FCollection = nullptr;
    bool FActivo = true;
};

/// A collection that owns its items and belongs to a component.
class TZLngOwnedCollection {
public:
    explicit TZLngOwnedCollection(TComponent* AOwner) : FOwner(AOwner) {}
    virtual ~TZLngOwnedCollection() = default;

    TZLngOwnedCollection(const TZLngOwnedCollection&) = delete;
    TZLngOwnedCollection& operator=(const TZLngOwnedCollection&) = delete;

    TComponent* Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    TZLngCollectionItem* ItemAt(int index) const { return FItems.at(std::size_t(index)).get(); }
    int IndexOf(const TZLngCollectionItem* item) const;
    void Delete(int index);
    void Clear() { FItems.clear(); }
    /// The number of items whose Activo is true.
    int CountActivos() const;

protected:
    /// Takes the item over, at `index` (appended when out of range).
    TZLngCollectionItem* InsertItem(std::unique_ptr<TZLngCollectionItem> item, int index);

private:
    TComponent* FOwner;
    std::vector<std::unique_ptr<TZLngCollectionItem>> FItems;
};

/// A control translated by label key, with the untranslated items of its list.
class TZLngGdControlItem : public TZLngCollectionItem {
public:
    explicit TZLngGdControlItem(TZLngOwnedCollection* Collection = nullptr)
        : TZLngCollectionItem(Collection) {}

    TControl* Control() const;
    /// A control assigned while the key is blank gives the key its name.
    void SetControl(TControl* value);
    const QString& Etiqueta() const { return FEtiqueta; }
    void SetEtiqueta(const QString& value) { FEtiqueta = value; }
    TStringList& Strings() { return FStrings; }
    const TStringList& Strings() const { return FStrings; }
    /// The owner of the control (null without one).
    TComponent* GetOwner() const;
    QString DisplayName() const override;
    /// Copies only the control.
    void Assign(const TZLngCollectionItem& Source) override;

private:
    QPointer<TControl> FControl;
    QString FEtiqueta;
    TStringList FStrings;
};

class TZLngGdControlList : public TZLngOwnedCollection {
public:
    explicit TZLngGdControlList(TComponent* AOwner) : TZLngOwnedCollection(AOwner) {}
    TZLngGdControlItem* Add();
    TZLngGdControlItem* Insert(int index);
    TZLngGdControlItem* Items(int index) const { return static_cast<TZLngGdControlItem*>(ItemAt(index)); }
};

class TZLngDefi : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString JsonText READ JsonText WRITE SetJsonText)

public:
    explicit TZLngDefi(TComponent* AOwner = nullptr);
    ~TZLngDefi() override;

    const QString& JsonText() const { return FStJsonText; }
    /// Only stores the text; the dictionaries are built by the first Translate.
    void SetJsonText(const QString& value) { FStJsonText = value; }
    TZLngGdControlList& Controles() { return FControles; }

    void Translate(TForm* aForm);
    void Translate(TDataModule* aDataModule);

private:
    enum class TPass { T, F, L };
    using TDiccionario = QHash<QString, TZLanguage>;

    void TranslateComponent(TComponent* C);
    void BuildDictionaries();
    void Pass(TComponent* C, TPass kind, const TDiccionario& dic);
    /// Every text object of the report (below `pReporte`) whose text `pBuscar` finds takes the translation.
    static void TraducirReporte(TComponent* pReporte,
                                const std::function<const TZLanguage*(const QString&)>& pBuscar);
    /// The active item of Controles whose control is `X`, or null.
    TZLngGdControlItem* ItemOf(TComponent* X) const;
    static TDataSet* DataSetOf(TComponent* X);

    QString FStJsonText;
    QJsonObject FJsOLanguage;
    TDiccionario FDcTextoPlano;
    TDiccionario FDcCampos;
    TDiccionario FDcEtiquetas;
    bool FBoDiccionarios = false;
    TZLngGdControlList FControles;
};
