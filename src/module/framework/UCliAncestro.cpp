/*
 * Gives forms a shared set of helpers: remote calls, control layout and enabling, a small choice
 * dialog, an export list and translation. The remote-call overloads end in one that takes the
 * general server type and turns exceptions into a result code and a message. InicLanguage fetches
 * the translation text and stores it in the TZLngDefi components, and Traducir then applies those
 * components to a form or data module, so the fetch has to come first for its text to be used. Two
 * global lists are shared by all forms, and both may be null.
 */
#include "module/framework/UCliAncestro.h"

#include "module/data/USDCOMConnection.h"
#include "module/translation/TOLVOClientLibrary.h"
#include "module/translation/UZLngDefi.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/db/TParams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TDataModule.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TTabSheet.h"
#include "platform/ui/TWinControl.h"

#include <QFontMetrics>

// Only tested and read in the code below, never created there; while it is null, translation
// relies on the form's own TZLngDefi components.
TZListComponents* gLstComponentes = nullptr;
// Created by the first ExportarConDetalle_Agregar, so code that reads it has to allow for null
// until then.
TZDatasetToExportList* gLstExportar = nullptr;

namespace {

// The name under which the shared translator is looked up in gLstComponentes. A component
// registered under another name is not found and takes no part in translation.
const QString kLngDefiName = QStringLiteral("ZLngDefiTesmar");

QString NormalName(const QString& name) {
    return UpperCase(Trim(name));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TZListComponents

TZListComponents::~TZListComponents() {
    Clear();
}

// The list owns its components: clearing it deletes the objects as well as the entries. The
// entries are QPointers, which turn null when their object dies, so a component freed by its
// owner, or along with an earlier entry, is not deleted twice.
void TZListComponents::Clear() {
    // Last to first; entries already freed elsewhere are skipped. Destructors do not throw, so
    // one entry cannot keep the others alive.
    for (qsizetype i = FItems.size() - 1; i >= 0; --i)
        delete FItems.at(i).data();
    FItems.clear();
}

// Returns the new entry's index. Duplicates are not checked; of two components with the same name,
// ItemByName finds the one added first.
int TZListComponents::Add(TComponent* aComponent) {
    FItems.append(aComponent);
    return int(FItems.size()) - 1;
}

// Names match regardless of case and of spaces around them. Entries whose component has been freed
// are passed over, and null means no match.
TComponent* TZListComponents::ItemByName(const QString& aName) const {
    const QString wanted = NormalName(aName);
    for (const QPointer<TComponent>& item : FItems)
        if (item && NormalName(item->Name()) == wanted) return item.data();
    return nullptr;
}

bool TZListComponents::ItemIs(const QString& aName, const char* aClass) const {
    TComponent* item = ItemByName(aName);
    return item && item->InheritsFrom(aClass);
}

bool TZListComponents::ItemIs(int aIndex, const char* aClass) const {
    TComponent* item = Items(aIndex);
    return item && item->InheritsFrom(aClass);
}

// ---------------------------------------------------------------------------------------------
// Export list

void TZDatasetToExportItem::SetDataSet(TClientDataSet* value) {
    // Keeps the command text as it is at this moment, trimmed. SQL given to the dataset later does
    // not change FSQLInicial; setting the dataset again takes a new copy.
    FDataSet = value;
    FSQLInicial = value ? Trim(value->CommandText()) : QString();
}

TZDatasetToExportList::~TZDatasetToExportList() {
    Clear();
}

void TZDatasetToExportList::Clear() {
    while (!FItems.empty())
        FItems.pop_back(); // last to first
}

// A dataset is listed once. Adding it again keeps the existing entry with its title and handler,
// and returns 0 whatever that entry's position; a new entry returns its own index.
int TZDatasetToExportList::Add(TClientDataSet* aDataset, const QString& aTitulo,
                               TNotifyEvent aOnBeforeExport) {
    if (IndexOf(aDataset) >= 0) return 0;
    auto item = std::make_unique<TZDatasetToExportItem>();
    item->SetTitulo(Trim(aTitulo));
    item->SetDataSet(aDataset);
    item->OnBeforeExport = std::move(aOnBeforeExport);
    FItems.push_back(std::move(item));
    return Count() - 1;
}

int TZDatasetToExportList::IndexOf(const TClientDataSet* aDataset) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->DataSet() == aDataset) return int(i);
    return -1;
}

// The index is not checked and has to lie between 0 and Count() - 1, since erasing outside that
// range is undefined behaviour. ExportarConDetalle_Eliminar gets it from IndexOf and tests for -1
// first.
void TZDatasetToExportList::Delete(int aIndex) {
    FItems.erase(FItems.begin() + aIndex);
}

// Blank leading titles are dropped, but every item gives a line even when its title is blank, so
// the items keep their order and spacing. With the leading titles "Main" and " ", item 0 is at
// position 1 and item 1 at position 2.
QStringList TZDatasetToExportList::Titulos(const QStringList& aLeading) const {
    QStringList result;
    for (const QString& leading : aLeading)
        if (!Trim(leading).isEmpty()) result << Trim(leading);
    for (const auto& item : FItems)
        result << Trim(item->Titulo());
    return result;
}

// ---------------------------------------------------------------------------------------------
// TFrmCliAncestro

TFrmCliAncestro::TFrmCliAncestro(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(QStringLiteral("FrmCliAncestro"));
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    SetClientWidth(527);
    SetClientHeight(242);
}

TFrmCliAncestro::~TFrmCliAncestro() = default;

int TFrmCliAncestro::ExecRemoteFunction(SDCOMConnection* DCOMConn, const QString& FunctionName,
                                        const QVariant& pDataIn, QVariant& pDataOut, QString& pStError) {
    pDataOut = Unassigned();
    pStError.clear();
    return ExecRemoteFunctionTS(DCOMConn, FunctionName, pDataIn, pDataOut, pStError);
}

int TFrmCliAncestro::ExecRemoteFunctionTS(SDCOMConnection* DCOMConn, const QString& FunctionName,
                                          const QVariant& pDataIn, QVariant& pDataOut, QString& pStError) {
    // The cast selects the overload for the general server type. Without it the call would resolve
    // to this same function and never end.
    return ExecRemoteFunctionTS(static_cast<TCustomRemoteServer*>(DCOMConn), FunctionName, pDataIn, pDataOut,
                                pStError);
}

// Calls the server's "Generic" method and splits its reply into error text and data. The result is
// the server's own code, or 1 when something throws, with the reason in pStError. pDataIn and
// pDataOut must be different variables, because the output is cleared before the input is read.
int TFrmCliAncestro::ExecRemoteFunctionTS(TCustomRemoteServer* DCOMConn, const QString& FunctionName,
                                          const QVariant& pDataIn, QVariant& pDataOut, QString& pStError) {
    pStError.clear();
    pDataOut = Unassigned();
    // Input that is not an array counts as no arguments: only the function name is sent, and the
    // value itself is left out.
    const int n = VarIsArray(pDataIn) ? VarArrayHighBound(pDataIn) + 1 : 0;
    QString failure;
    try {
        // The request is one flat list that starts with the function name: "Saldo" with the input
        // [10, "A"] becomes ["Saldo", 10, "A"].
        QVariantList request{FunctionName};
        const QVariantList in = pDataIn.toList();
        for (int i = 0; i < n; ++i)
            request << in.at(i);
        // Thrown inside the try block, so a missing connection reaches the caller as result 1 and
        // a message, like any other failure.
        if (!DCOMConn) throw Exception(QStringLiteral("No hay conexión con el servidor de aplicaciones"));
        // The second argument is an empty slot that comes back holding the reply, which is why it
        // is read from args after the call.
        QVariantList args{QVariant(request), QVariant()};
        const int result = VarToInt(DCOMConn->GetServer()->Call(QStringLiteral("Generic"), args));
        const QVariant reply = args.value(1);
        // From here on the output is an array, empty if the reply has no data. A call that throws
        // never gets this far and leaves the output unassigned.
        pDataOut = VarArrayOf({});
        if (VarIsArray(reply)) {
            const QVariantList items = reply.toList();
            pStError = VarToStr(items.value(0));
            // Element 0 is the error text and the rest is data: ["", 7, 8] gives an empty error
            // and [7, 8]. A reply with only the error text has a high bound of 0 and keeps the
            // empty array.
            if (VarArrayHighBound(reply) > 0) pDataOut = VarArrayOf(items.mid(1));
        }
        return result;
    } catch (const Exception& e) {
        failure = e.Message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Error text already taken from the reply is kept; the general message is used only when there
    // is none.
    if (Trim(pStError).isEmpty())
        pStError = QStringLiteral("Error al llamar la función remota ") + QuotedStr(FunctionName) +
                   QStringLiteral("\r\nError: ") + failure;
    return 1;
}

// Reads one element without raising on a value that is not an array or an index out of range.
// Empty and null elements count as absent: [5, Null] at index 1 with default 9 gives 9. An empty
// default becomes Null, so the caller does not get an unassigned value back.
QVariant TFrmCliAncestro::ValOfVarArray(const QVariant& Value, int ValIndex, const QVariant& DefaultValue) {
    QVariant result = Null();
    if (!VarIsEmpty(DefaultValue) && !VarIsNull(DefaultValue)) result = DefaultValue;
    if (VarIsArray(Value) && ValIndex >= 0 && VarArrayHighBound(Value) >= ValIndex) {
        const QVariant element = Value.toList().at(ValIndex);
        if (!VarIsEmpty(element) && !VarIsNull(element)) result = element;
    }
    return result;
}

QVariant TFrmCliAncestro::ValOfVarArray(const QVariant& Value, int ValIndex) {
    return ValOfVarArray(Value, ValIndex, Null());
}

// Returns the text between the markers A and B, or with the markers when IncludeAB is set. "[BOF]"
// and "[EOF]" stand for the two ends of S. Positions count from 1: in "a[b]c" with "[" and "]",
// start is 2 and end is 4, giving Copy(S, 3, 1) = "b", or Copy(S, 2, 3) = "[b]" with the markers.
// Both searches begin at the start of S, so B is its first occurrence even when that lies before
// A.
QString TFrmCliAncestro::CopyFromTo(const QString& S, const QString& A, const QString& B, bool IncludeAB) {
    int start, lenA, end, lenB;
    if (A == QStringLiteral("[BOF]")) {
        start = 1;
        lenA = 0;
    } else {
        start = Pos(A, S);
        lenA = Length(A);
    }
    // "[EOF]" is an empty marker just past the last character, so that the last character is
    // part of the text before it.
    if (B == QStringLiteral("[EOF]")) {
        end = Length(S) + 1;
        lenB = 0;
    } else {
        end = Pos(B, S);
        lenB = Length(B);
    }
    const int index = IncludeAB ? start : start + lenA;
    const int count = IncludeAB ? end + lenB - start : end - lenA - start;
    // Adjacent markers, or an end marker that precedes the start marker, leave nothing to copy: in
    // "][" the count is 1 - 1 - 2 = -2.
    if (count < 1) return QString();
    return Copy(S, index, count);
}

// Left and Top are relative to the control's own parent, so aParent has to be that parent for the
// result to be centred. A control larger than the parent gets a negative position: widths of 140
// in 100 give 50 - 70 = -20.
void TFrmCliAncestro::CenterControl(TControl* aControl, TControl* aParent, bool doVertical) {
    if (doVertical) aControl->SetTop(aParent->Height() / 2 - aControl->Height() / 2);
    aControl->SetLeft(aParent->Width() / 2 - aControl->Width() / 2);
}

// Works depth first: children are switched before their container. Children that are not window
// controls only get the enabled state, while window controls and the control passed in also get
// the colour. Earlier states are not remembered, so enabling a container also enables children
// that had been disabled one by one.
void TFrmCliAncestro::PropagateEnable(TControl* pControl, bool Value, TColor aClEnabled, TColor aClDisabled) {
    if (auto* container = qobject_cast<TWinControl*>(pControl)) {
        const QList<TControl*> children = container->ControlList();
        for (TControl* child : children) {
            if (qobject_cast<TWinControl*>(child))
                PropagateEnable(child, Value, aClEnabled, aClDisabled);
            else
                child->SetEnabled(Value);
        }
    }
    pControl->SetEnabled(Value);
    // clNone means that the colour stays as it is. The property is looked up by name because the
    // general control type is not assumed to have one.
    const TColor color = Value ? aClEnabled : aClDisabled;
    if (color != clNone && pControl->HasProperty(QStringLiteral("Color")))
        pControl->SetPropValue(QStringLiteral("Color"), int(color));
}

void TFrmCliAncestro::PropagateEnable(TWinControl* pControl, bool Value, TColor aClEnabled,
                                      TColor aClDisabled) {
    // The cast leads to the TControl overload that does the work; without it this function would
    // call itself endlessly.
    PropagateEnable(static_cast<TControl*>(pControl), Value, aClEnabled, aClDisabled);
}

void TFrmCliAncestro::PropagateEnable(const QList<TControl*>& pControls, bool Value, TColor aClEnabled,
                                      TColor aClDisabled) {
    for (TControl* control : pControls)
        PropagateEnable(control, Value, aClEnabled, aClDisabled);
}

void TFrmCliAncestro::PropagateEnable(const QList<TWinControl*>& pControls, bool Value, TColor aClEnabled,
                                      TColor aClDisabled) {
    for (TWinControl* control : pControls)
        PropagateEnable(control, Value, aClEnabled, aClDisabled);
}

// The order matters: all tabs are hidden first, then the page is chosen, and the active page's tab
// is set last. With both flags on, only the active tab therefore remains visible. An index out of
// range, such as -1, selects no page, but the tab settings still apply.
void TFrmCliAncestro::SetPageControlTab(TPageControl* aPageControl, int aPageIndex, bool ActivePageTabVisible,
                                        bool HideTabs) {
    // Qt paints widgets double-buffered already, so changing tabs does not flicker and no window
    // style is needed for it.
    if (HideTabs) {
        for (int i = 0; i < aPageControl->PageCount(); ++i)
            if (aPageControl->Pages(i)->TabVisible()) aPageControl->Pages(i)->SetTabVisible(false);
    }
    if (aPageIndex >= 0 && aPageIndex <= aPageControl->PageCount() - 1)
        aPageControl->SetActivePage(aPageControl->Pages(aPageIndex));
    if (TTabSheet* active = aPageControl->ActivePage()) active->SetTabVisible(ActivePageTabVisible);
}

// Asks the user to pick one option and returns its index in aOptions, or -1 if the dialog ends in
// any way other than OK. The layout is computed from the texts: the group grows first, then the
// buttons are placed beside it, then the window is fitted around both.
int TFrmCliAncestro::InputOptionSelect(const QString& aCaption, const QStringList& aOptions, int aItemIndex,
                                       const QString& aGroupCaption) {
    TScopedForm<TForm> dlg(new TForm(Application));
    dlg->SetName(QStringLiteral("dlgInputSelect"));
    dlg->SetPosition(poOwnerFormCenter);
    dlg->SetHeight(102);
    dlg->SetWidth(287);
    dlg->SetCaption(Trim(aCaption));
    const QFontMetrics metrics(dlg->Font()->ToQFont());
    const auto textWidth = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };

    auto* group = new TRadioGroup(dlg.get());
    group->SetName(QStringLiteral("rdgTipSele"));
    group->SetParent(dlg.get());
    group->SetBounds(8, 8, 185, 24);
    group->SetCaption(QStringLiteral("Seleccione una opción"));
    if (!Trim(aGroupCaption).isEmpty()) group->SetCaption(Trim(aGroupCaption));
    if (group->Width() < textWidth(group->Caption()) + 32) group->SetWidth(textWidth(group->Caption()) + 32);
    if (group->Width() < textWidth(dlg->Caption())) group->SetWidth(textWidth(dlg->Caption()));
    for (const QString& option : aOptions) {
        group->Items()->Add(Trim(option));
        // Each option takes 28 pixels, so three give a height of 84. The width only ever grows,
        // and ends up fitting the longest text.
        group->SetHeight(28 * group->Items()->Count());
        if (group->Width() < textWidth(Trim(option)) + 32) group->SetWidth(textWidth(Trim(option)) + 32);
    }
    group->SetTabOrder(0);
    // An index outside the list preselects nothing instead of failing.
    if (aItemIndex >= 0 && aItemIndex <= int(aOptions.size()) - 1) group->SetItemIndex(aItemIndex);

    // The buttons start 8 pixels to the right of the group, so this has to follow the last change
    // of its width.
    TButtonRow buttons(dlg.get(), dlg.get(), group->Left() + group->Width() + 8, 8, 75, 25, 8, true);
    auto* ok = buttons.Ok<TBitBtn>(QStringLiteral("btnOk"), QStringLiteral("Aceptar"));
    buttons.Cancel<TBitBtn>(QStringLiteral("btnCancel"), QStringLiteral("Cancelar"));

    if (dlg->ClientHeight() < group->Top() + group->Height() + 8)
        dlg->SetClientHeight(group->Top() + group->Height() + 8);
    // The 24 is three gaps of 8: left of the group, between group and buttons, and right of the
    // buttons. A group of 185 and a button of 75 need 284. The other operand keeps room for a long
    // window caption.
    const int width = std::max(textWidth(dlg->Caption()) + 64, group->Width() + ok->Width() + 24);
    if (dlg->ClientWidth() < width) dlg->SetClientWidth(width);
    // A dialog border fixes the window at its size when it is set, so it comes last; the size
    // never falls below 287 x 102.
    dlg->SetBorderStyle(bsDialog);

    return dlg->ShowModal() == mrOk ? group->ItemIndex() : -1;
}

void TFrmCliAncestro::ExportarConDetalle_Agregar(TClientDataSet* aDataSet, const QString& aTitulo,
                                                 TNotifyEvent aOnBeforeExport) {
    if (!gLstExportar) gLstExportar = new TZDatasetToExportList;
    gLstExportar->Add(aDataSet, aTitulo, std::move(aOnBeforeExport));
}

void TFrmCliAncestro::ExportarConDetalle_Eliminar(TClientDataSet* aDataSet) {
    if (!gLstExportar) return;
    const int index = gLstExportar->IndexOf(aDataSet);
    if (index >= 0) gLstExportar->Delete(index);
}

// Looks up the user's language and the translation service's address, then asks the service for
// this program's texts. pCdsTemporal is a work dataset: whatever it held is lost, and after both
// queries it is left closed with no command text. Query errors reach the caller, because only the
// service part is inside the try block.
void TFrmCliAncestro::InicLanguage(TClientDataSet* pCdsTemporal, const QString& gStCodiUsua,
                                   const QString& gStNombProg) {
    if (!pCdsTemporal) return;
    const auto run = [pCdsTemporal](const QString& sql, const QString& param, const QString& value) {
        pCdsTemporal->Close();
        pCdsTemporal->SetCommandText(sql);
        pCdsTemporal->Params().ParamByName(param).SetAsString(value);
        pCdsTemporal->Open();
    };
    const auto done = [pCdsTemporal] {
        pCdsTemporal->Close();
        pCdsTemporal->SetCommandText(QString());
    };

    // Only the column is put into upper case, not the parameter, so the user code is expected in
    // capitals already.
    run(QStringLiteral("SELECT COD_LANG\r\nFROM GN_USUAR\r\nWHERE UPPER(COD_USUA) = :PST_COD_USUA"),
        QStringLiteral("PST_COD_USUA"), gStCodiUsua);
    // A user without a row gets language 0, which ends the method before the service is called.
    const qint16 language = pCdsTemporal->IsEmpty()
                                ? 0
                                : qint16(pCdsTemporal->FieldByName(QStringLiteral("COD_LANG"))->AsInteger());
    done();

    run(QStringLiteral("SELECT WES_URLU\r\nFROM GN_WEBSE\r\nWHERE UPPER(TIP_SERV) = :PST_TIP_SERV"),
        QStringLiteral("PST_TIP_SERV"), QStringLiteral("EML"));
    QString url;
    // Takes the first address that is not blank, passing over rows without one.
    for (pCdsTemporal->First(); !pCdsTemporal->Eof() && url.isEmpty(); pCdsTemporal->Next())
        url = Trim(pCdsTemporal->FieldByName(QStringLiteral("WES_URLU"))->AsString());
    done();

    if (language <= 0 || url.isEmpty()) return;

    // The forms keep their design-time texts whatever goes wrong with the service.
    try {
        TTOLVOClientObject client;
        client.SetURL(url);
        QVariant reply;
        QString error;
        // Any result other than 0 leaves the translators with the text they had.
        if (client.Especificacion(VarArrayOf({language, gStNombProg}), reply, error) != 0) return;
        QString text = VarToStr(reply.toList().value(0));
        if (gLstComponentes) {
            if (auto* main = qobject_cast<TZLngDefi*>(gLstComponentes->ItemByName(kLngDefiName))) {
                // The shared translator takes the text first and is then read back, so the form's
                // own translators receive it as the shared one holds it.
                main->SetJsonText(text);
                text = main->JsonText();
            }
        }
        // Comparing meta-objects accepts exactly TZLngDefi. Descendants are skipped here, whereas
        // the qobject_cast for the shared translator accepts them.
        for (TComponent* component : Components())
            if (component->metaObject() == &TZLngDefi::staticMetaObject)
                static_cast<TZLngDefi*>(component)->SetJsonText(text);
    } catch (const std::exception&) {
    }
}

// Applies the shared translator first and the form's own ones after it, so the form's are the last
// to act on the component. The type parameter keeps the static type, form or data module, for the
// call to Translate.
template <class T> void TFrmCliAncestro::TraducirComponente(T* aComponent) {
    if (gLstComponentes)
        if (auto* main = qobject_cast<TZLngDefi*>(gLstComponentes->ItemByName(kLngDefiName)))
            main->Translate(aComponent);
    const QList<TComponent*> owned = Components();
    for (TComponent* component : owned)
        if (component->metaObject() == &TZLngDefi::staticMetaObject)
            static_cast<TZLngDefi*>(component)->Translate(aComponent);
}

// The translators are those of the form the method is called on, not of aForm, so one form can
// translate another.
void TFrmCliAncestro::Traducir(TForm* aForm) {
    TraducirComponente(aForm);
}

void TFrmCliAncestro::Traducir(TDataModule* aDataModule) {
    TraducirComponente(aDataModule);
}
