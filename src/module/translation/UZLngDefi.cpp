#include "module/translation/UZLngDefi.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxReport.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TControl.h"
#include "platform/ui/TDataModule.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TWinControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

// ---------------------------------------------------------------------------------------------
// Collections

TZLngCollectionItem::TZLngCollectionItem(TZLngOwnedCollection* Collection) : FCollection(Collection) {}

TZLngCollectionItem::~TZLngCollectionItem() = default;

int TZLngCollectionItem::Index() const {
    return FCollection ? FCollection->IndexOf(this) : -1;
}

QString TZLngCollectionItem::DisplayName() const {
    return QString();
}

void TZLngCollectionItem::Assign(const TZLngCollectionItem& Source) {
    FActivo = Source.FActivo;
}

// Items are compared by address, so two items with equal contents stay distinct.
int TZLngOwnedCollection::IndexOf(const TZLngCollectionItem* item) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item) return int(i);
    return -1;
}

void TZLngOwnedCollection::Delete(int index) {
    FItems.erase(FItems.begin() + index);
}

int TZLngOwnedCollection::CountActivos() const {
    int count = 0;
    for (const auto& item : FItems)
        if (item->Activo()) ++count;
    return count;
}

// Takes ownership and links the item to this collection, whatever collection it was built with.
// With three items, index 1 places the new one before the second, while -1 or 3 appends it. The
// returned pointer is valid until the item is deleted or the collection cleared.
TZLngCollectionItem* TZLngOwnedCollection::InsertItem(std::unique_ptr<TZLngCollectionItem> item, int index) {
    item->FCollection = this;
    TZLngCollectionItem* raw = item.get();
    if (index < 0 || index >= Count())
        FItems.push_back(std::move(item));
    else
        FItems.insert(FItems.begin() + index, std::move(item));
    return raw;
}

TControl* TZLngGdControlItem::Control() const {
    // The QPointer turns null when the control is destroyed, so an item can outlive its control
    // without keeping a dangling pointer.
    return FControl.data();
}

void TZLngGdControlItem::SetControl(TControl* value) {
    FControl = value;
    // A key that is already set survives a change of control; only a blank one is filled.
    if (value && Trim(FEtiqueta).isEmpty()) FEtiqueta = value->Name();
}

TComponent* TZLngGdControlItem::GetOwner() const {
    return FControl ? FControl->Owner() : nullptr;
}

QString TZLngGdControlItem::DisplayName() const {
    if (!FControl) return QStringLiteral("Control %1").arg(Index());
    if (Trim(FEtiqueta).isEmpty()) return FControl->Name();
    // The two-argument form of arg() replaces both places at once, so a "%2" inside the key is not
    // expanded.
    return QStringLiteral("%1 (%2)").arg(FEtiqueta, FControl->Name());
}

void TZLngGdControlItem::Assign(const TZLngCollectionItem& Source) {
    // Going through SetControl means that a blank key in this item also takes the control's name.
    // The key and the strings of the source are not copied.
    if (const auto* item = dynamic_cast<const TZLngGdControlItem*>(&Source))
        SetControl(item->Control());
    else
        TZLngCollectionItem::Assign(Source);
}

TZLngGdControlItem* TZLngGdControlList::Add() {
    return Insert(-1);
}

TZLngGdControlItem* TZLngGdControlList::Insert(int index) {
    // Creates exactly the type that the static_cast here and the one in Items() rely on, since
    // neither checks it.
    return static_cast<TZLngGdControlItem*>(InsertItem(std::make_unique<TZLngGdControlItem>(this), index));
}

// ---------------------------------------------------------------------------------------------
// The translation component

TZLngDefi::TZLngDefi(TComponent* AOwner) : TComponent(AOwner), FControles(this) {}

TZLngDefi::~TZLngDefi() = default;

void TZLngDefi::Translate(TForm* aForm) {
    TranslateComponent(aForm);
}

void TZLngDefi::Translate(TDataModule* aDataModule) {
    TranslateComponent(aDataModule);
}

void TZLngDefi::TranslateComponent(TComponent* C) {
    // Blank text returns before the flag is set, so the dictionaries are still built once a
    // definition has been stored.
    if (!C || Trim(FStJsonText).isEmpty()) return;
    if (!FBoDiccionarios) {
        BuildDictionaries();
        FBoDiccionarios = true;
    }
    // The order decides which translation wins. A field label matched by its text in the first
    // pass is replaced if the field's name is in the second dictionary, and a caption with its own
    // label key gets its final text in the last pass.
    if (!FDcTextoPlano.isEmpty()) Pass(C, TPass::T, FDcTextoPlano);
    if (!FDcCampos.isEmpty()) Pass(C, TPass::F, FDcCampos);
    if (!FDcEtiquetas.isEmpty()) Pass(C, TPass::L, FDcEtiquetas);
}

void TZLngDefi::BuildDictionaries() {
    // A definition that does not parse to an object leaves every dictionary empty.
    FJsOLanguage = QJsonDocument::fromJson(FStJsonText.toUtf8()).object();
    // Qt's JSON accessors return empty values for a missing member or a wrong type, so an
    // incomplete definition gives an empty dictionary and not an error.
    const auto build = [this](const QString& member, TDiccionario& dic) {
        dic.clear();
        const QJsonArray traducciones =
            FJsOLanguage.value(member).toObject().value(QStringLiteral("traducciones")).toArray();
        for (const QJsonValue& element : traducciones) {
            const QJsonObject entry = element.toObject();
            // Keys are normalised just as Pass normalises its lookups: " Guardar " is stored as
            // "GUARDAR" and found by "guardar". Changing one side alone would make entries
            // unreachable.
            const QString key = UpperCase(Trim(entry.value(QStringLiteral("original")).toString()));
            if (key.isEmpty()) continue;
            TZLanguage translation;
            translation.TRA_DUCC = Trim(entry.value(QStringLiteral("traducido")).toString());
            dic.insert(key, translation); // a later entry replaces an earlier one
        }
    };
    build(QStringLiteral("texto"), FDcTextoPlano);
    build(QStringLiteral("etiqueta"), FDcEtiquetas);
    build(QStringLiteral("campo"), FDcCampos);
}

// The first active match wins, so a second item for the same control has no effect while the first
// is active.
TZLngGdControlItem* TZLngDefi::ItemOf(TComponent* X) const {
    for (int i = 0; i < FControles.Count(); ++i) {
        TZLngGdControlItem* item = FControles.Items(i);
        if (item->Activo() && item->Control() == X) return item;
    }
    return nullptr;
}

namespace {

// Every control of the UI platform carries Caption (its text), but only the controls that show
// a fixed caption publish it on the host; in an edit, a combo or a list it is the user's value.
bool PublishesCaption(const TComponent* X) {
    static const char* const kWithoutCaption[] = {
        "TEdit",          "TComboBox",    "TListBox",           "TMemo",        "TStringGrid", "TDBGrid",
        "TDBText",        "TPageControl", "TScrollBox",         "TProgressBar", "TImage",      "TStatusBar",
        "TMonthCalendar", "TListView",    "TVirtualStringTree", "TDBNavigator"};
    if (!X->HasProperty(QStringLiteral("Caption"))) return false;
    // InheritsFrom also covers descendants, so a class derived from one of these is excluded too.
    for (const char* name : kWithoutCaption)
        if (X->InheritsFrom(name)) return false;
    return true;
}

// The type is checked as well as the name, because a property with the same name may hold
// something other than a list of strings.
bool IsStringList(const TComponent* X, const QString& name) {
    return X->HasProperty(name) && X->GetPropValue(name).metaType() == QMetaType::fromType<QStringList>();
}

} // namespace

TDataSet* TZLngDefi::DataSetOf(TComponent* X) {
    // The DataSet property takes precedence: a component that has one is not asked for its
    // DataSource, even when the DataSet is null.
    if (X->HasProperty(QStringLiteral("DataSet")))
        return qobject_cast<TDataSet*>(X->GetPropValue(QStringLiteral("DataSet")).value<QObject*>());
    if (X->HasProperty(QStringLiteral("DataSource"))) {
        auto* source =
            qobject_cast<TDataSource*>(X->GetPropValue(QStringLiteral("DataSource")).value<QObject*>());
        return source ? source->DataSet() : nullptr;
    }
    return nullptr;
}

void TZLngDefi::TraducirReporte(TComponent* pReporte,
                                const std::function<const TZLanguage*(const QString&)>& pBuscar) {
    // The report's text objects hang from its pages and bands, each owned by the one above.
    for (TComponent* c : pReporte->Components()) {
        if (auto* memo = qobject_cast<TfrxMemoView*>(c)) {
            if (const TZLanguage* t = pBuscar(memo->Text())) memo->SetText(t->TRA_DUCC);
        } else {
            TraducirReporte(c, pBuscar);
        }
    }
}

void TZLngDefi::Pass(TComponent* C, TPass kind, const TDiccionario& dic) {
    const auto lookup = [&dic](const QString& key) -> const TZLanguage* {
        const QString k = UpperCase(Trim(key));
        if (k.isEmpty()) return nullptr;
        auto it = dic.constFind(k);
        return it == dic.constEnd() ? nullptr : &it.value();
    };

    // Snapshot: translating must not be confused by components created or freed meanwhile.
    const QList<TComponent*> owned = C->Components();
    QSet<TDataSet*> done;
    for (TComponent* X : owned) {
        if (kind == TPass::T || kind == TPass::L) {
            QString labelKey;
            QStringList labelOriginals;
            if (kind == TPass::L) {
                if (TZLngGdControlItem* item = ItemOf(X)) {
                    labelKey = Trim(item->Etiqueta());
                    if (!Trim(item->Strings().Text()).isEmpty())
                        labelOriginals = item->Strings().ToStringList();
                }
            }

            bool captionUsedKey = false;
            if (PublishesCaption(X)) {
                const QString key =
                    kind == TPass::T ? Trim(X->GetPropValue(QStringLiteral("Caption")).toString()) : labelKey;
                if (const TZLanguage* t = lookup(key)) {
                    X->SetPropValue(QStringLiteral("Caption"), t->TRA_DUCC);
                    captionUsedKey = true;
                }
            }
            if (X->HasProperty(QStringLiteral("Hint")) && !(kind == TPass::L && captionUsedKey)) {
                const QString key =
                    kind == TPass::T ? Trim(X->GetPropValue(QStringLiteral("Hint")).toString()) : labelKey;
                if (const TZLanguage* t = lookup(key)) X->SetPropValue(QStringLiteral("Hint"), t->TRA_DUCC);
            }

            QString listName;
            for (const QString& name : {QStringLiteral("Items"), QStringLiteral("Titulos")}) {
                if (IsStringList(X, name)) {
                    listName = name;
                    break;
                }
            }
            if (!listName.isEmpty()) {
                // A list that refuses its new items keeps the old ones; the rest of the pass goes on.
                try {
                    QStringList list = X->GetPropValue(listName).toStringList();
                    const QStringList originals = kind == TPass::T ? list : labelOriginals;
                    if (!originals.isEmpty()) {
                        const bool hasIndex = X->HasProperty(QStringLiteral("ItemIndex"));
                        const int index =
                            hasIndex ? X->GetPropValue(QStringLiteral("ItemIndex")).toInt() : -1;
                        bool changed = false;
                        const int n = std::min(originals.size(), list.size());
                        for (int i = 0; i < n; ++i) {
                            if (const TZLanguage* t = lookup(originals.at(i))) {
                                list[i] = t->TRA_DUCC;
                                changed = true;
                            }
                        }
                        if (changed) X->SetPropValue(listName, list);
                        if (hasIndex && X->GetPropValue(QStringLiteral("ItemIndex")).toInt() != index)
                            X->SetPropValue(QStringLiteral("ItemIndex"), index);
                    }
                } catch (const std::exception&) {
                }
            }
            if (kind == TPass::T)
                if (auto* report = qobject_cast<TfrxReport*>(X)) TraducirReporte(report, lookup);
        }

        if (X->InheritsFrom("TDataSetProvider")) continue;
        TDataSet* dataSet = DataSetOf(X);
        // A dataset shown by several controls is translated once per pass: a translation that
        // is itself a key must not be translated again in the same call.
        if (!dataSet || kind == TPass::L || done.contains(dataSet)) continue;
        done.insert(dataSet);
        const QList<TField*> fields = dataSet->Fields();
        for (TField* field : fields) {
            const QString key =
                kind == TPass::T ? field->DisplayLabel() : UpperCase(Trim(field->FieldName()));
            const TZLanguage* t = lookup(key);
            if (!t) continue;
            field->SetDisplayLabel(t->TRA_DUCC);
            if (kind != TPass::F) continue;
            const QString name = UpperCase(Trim(field->FieldName()));
            for (TComponent* component : C->Components()) {
                auto* label = qobject_cast<TLabel*>(component);
                if (!label || !label->FocusControl()) continue;
                const QVariant dataField = label->FocusControl()->GetPropValue(QStringLiteral("DataField"));
                if (dataField.isValid() && UpperCase(Trim(dataField.toString())) == name)
                    label->SetCaption(t->TRA_DUCC);
            }
        }
    }
}
