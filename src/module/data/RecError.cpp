/*
 * Shows a record whose update ended in an error and returns the action the user picks. The
 * constructor builds the window and turns the error's three value lists into one FRows entry per
 * field definition, marking which fields changed and which conflict. UpdateGrid then fills the
 * grid from FRows, at first and on each click of a filter box, without going back to the data set.
 * HandleReconcileError runs the form modally and turns its result into a TReconcileAction, with
 * raAbort for anything but OK.
 */
#include "module/data/RecError.h"

#include "platform/db/TField.h"
#include "platform/db/TFieldDefs.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TStringGrid.h"

#include <QDate>
#include <QDateTime>
#include <QTableWidget>
#include <QTime>

namespace {

QString UpdateKindText(TUpdateKind kind) {
    switch (kind) {
    case ukModify:
        return QStringLiteral("Modificado");
    case ukInsert:
        return QStringLiteral("Insertado");
    case ukDelete:
        return QStringLiteral("Eliminado");
    }
    return QString();
}

QString ValueText(const QVariant& value) {
    // The empty test comes first, so a value that was never assigned reads as unchanged whatever
    // the null test would say of it.
    if (VarIsEmpty(value)) return QStringLiteral("<Sin cambios>");
    if (VarIsNull(value)) return QStringLiteral("<Nulo>");
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QStringLiteral("(%1 bytes)").arg(value.toByteArray().size());
    default:
        return VarToStr(value);
    }
}

// Null matches only null. The text comparison lets values of different types agree, so the number
// 5 equals the text 5 and does not show up as a change.
bool SameValue(const QVariant& a, const QVariant& b) {
    if (VarIsNull(a) || VarIsNull(b)) return VarIsNull(a) == VarIsNull(b);
    return a == b || VarToStr(a) == VarToStr(b);
}

template <class T>
T* Place(TReconcileErrorForm* form, const char* name, int left, int top, int width, int height) {
    auto* control = new T(form);
    control->SetName(QString::fromLatin1(name));
    control->SetParent(form);
    control->SetBounds(left, top, width, height);
    return control;
}

} // namespace

// The order must match the captions given to ActionGroup, because Action and SetAction translate
// by position: index 2 is both raCorrect and "Corregir".
const QList<TReconcileAction>& TReconcileErrorForm::Actions() {
    static const QList<TReconcileAction> actions{raSkip, raCancel, raCorrect, raRefresh, raMerge, raAbort};
    return actions;
}

TReconcileErrorForm::TReconcileErrorForm(TComponent* AOwner, TDataSet* DataSet, TUpdateKind UpdateKind,
                                         const EReconcileError& E)
    : TForm(AOwner) {
    SetName(QStringLiteral("ReconcileErrorForm"));
    SetCaption(QStringLiteral("Error de Actualización - %1").arg(DataSet ? DataSet->Name() : QString()));
    SetBounds(0, 0, 640, 470);
    // Sizeable, so that a record of many fields shows more of them; never smaller than drawn.
    SetBorderStyle(bsSizeable);
    SetBorderIcons(biSystemMenu | biMaximize);
    // Taken from the bounds set above, so the minimum is 640 by 470; this line has to stay after
    // SetBounds.
    SetMinSize(QSize(Width(), Height()));
    SetPosition(poScreenCenter);

    auto* typeLabel = Place<TLabel>(this, "UpdateTypeLabel", 12, 12, 150, 17);
    typeLabel->SetCaption(QStringLiteral("Tipo de Actualización:"));
    UpdateType = Place<TLabel>(this, "UpdateType", 166, 12, 300, 17);
    UpdateType->SetCaption(UpdateKindText(UpdateKind));
    UpdateType->Font()->SetStyle(fsBold);

    auto* messageLabel = Place<TLabel>(this, "ErrorMessageLabel", 12, 38, 200, 17);
    messageLabel->SetCaption(QStringLiteral("Mensaje de Error:"));
    ErrorMessage = Place<TMemo>(this, "ErrorMessage", 12, 58, 616, 58);
    ErrorMessage->SetWordWrap(true);
    ErrorMessage->SetReadOnly(true);
    ErrorMessage->SetColor(clBtnFace);
    ErrorMessage->Lines()->SetText(E.Message());

    UpdateData = Place<TStringGrid>(this, "UpdateData", 12, 126, 616, 176);
    UpdateData->SetColCount(4);
    UpdateData->SetFixedCols(0);
    UpdateData->SetFixedRows(1);
    UpdateData->SetDefaultRowHeight(22);
    UpdateData->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing |
                           goRowSelect);
    const int widths[] = {130, 160, 160, 160};
    for (int c = 0; c < 4; ++c)
        UpdateData->SetColWidths(c, widths[c]);

    ConflictsOnly = Place<TCheckBox>(this, "ConflictsOnly", 12, 308, 300, 20);
    ConflictsOnly->SetCaption(QStringLiteral("Mostrar solo los campos en conflicto"));
    ChangedOnly = Place<TCheckBox>(this, "ChangedOnly", 320, 308, 300, 20);
    ChangedOnly->SetCaption(QStringLiteral("Mostrar solo los campos modificados"));

    ActionGroup = Place<TRadioGroup>(this, "ActionGroup", 12, 336, 616, 76);
    ActionGroup->SetCaption(QStringLiteral("Acción a tomar"));
    ActionGroup->SetColumns(3);
    ActionGroup->SetItemList({QStringLiteral("Omitir"), QStringLiteral("Cancelar"), QStringLiteral("Corregir"),
                              QStringLiteral("Refrescar"), QStringLiteral("Combinar"), QStringLiteral("Abortar")});
    SetAction(raSkip);

    TButtonRow buttons(this, this, 452, 424, 84, 28, 8);
    OKBtn = buttons.Ok(QStringLiteral("OKBtn"));
    CancelBtn = buttons.Cancel(QStringLiteral("CancelBtn"));

    // The field grid takes what the window grows; what is below it keeps to the bottom.
    ErrorMessage->SetAnchors(akLeft | akTop | akRight);
    UpdateData->SetAnchors(akLeft | akTop | akRight | akBottom);
    UpdateData->SetStretchCol(3);
    for (TControl* c : std::initializer_list<TControl*>{ConflictsOnly, ChangedOnly})
        c->SetAnchors(akLeft | akBottom);
    ActionGroup->SetAnchors(akLeft | akRight | akBottom);
    for (TControl* c : std::initializer_list<TControl*>{OKBtn, CancelBtn})
        c->SetAnchors(akRight | akBottom);

    // The values come in field-definition order; a record the server no longer has shows no
    // conflicting values, an inserted one no original values.
    FHasCurrent = !E.CurValues.isEmpty();
    FHasOriginal = !E.OldValues.isEmpty();
    const int count = DataSet ? DataSet->FieldDefs().Count() : 0;
    for (int i = 0; i < count; ++i) {
        FieldRow row;
        row.Name = DataSet->FieldDefs()[i].Name;
        // The lookup needs the field name, so it runs before row.Name is replaced by the label.
        if (const TField* field = DataSet->FindField(row.Name); field && !field->DisplayLabel().isEmpty())
            row.Name = field->DisplayLabel();
        // value(i) gives an empty variant past the end of a list, so a list that is empty or too
        // short needs no check here.
        row.Modified = E.NewValues.value(i);
        row.Original = E.OldValues.value(i);
        row.Conflicting = E.CurValues.value(i);
        // An insert has no original to compare with, so an assigned value is enough. Otherwise it
        // must also differ: 5 over 5 is no change, null over 5 is one.
        row.Changed = UpdateKind == ukInsert
                          ? !VarIsEmpty(row.Modified)
                          : !VarIsEmpty(row.Modified) && !SameValue(row.Modified, row.Original);
        // Compares the server's value with the original, not with the user's: original 10 and
        // current 12 conflict even if the new value is 12. Without current values no row
        // conflicts, so the conflicts filter then leaves the grid with its header only.
        row.Conflict =
            !E.CurValues.isEmpty() && UpdateKind != ukInsert && !SameValue(row.Conflicting, row.Original);
        FRows << row;
    }
    ConflictsOnly->OnClick = [this](TComponent*) { UpdateGrid(); };
    ChangedOnly->OnClick = [this](TComponent*) { UpdateGrid(); };
    UpdateGrid();
}

void TReconcileErrorForm::UpdateGrid() {
    // Holds pointers into FRows, which must not change while the rows are drawn. With both boxes
    // ticked, a field has to be changed and in conflict to appear.
    QList<const FieldRow*> shown;
    for (const FieldRow& row : FRows)
        if ((!ConflictsOnly->Checked() || row.Conflict) && (!ChangedOnly->Checked() || row.Changed))
            shown << &row;
    UpdateData->SetRowCount(int(shown.size()) + 1);
    UpdateData->SetRows(0, {QStringLiteral("Campo"), QStringLiteral("Valor Modificado"),
                            QStringLiteral("Valor en Conflicto"), QStringLiteral("Valor Original")});
    for (int r = 0; r < shown.size(); ++r) {
        const FieldRow& row = *shown[r];
        // Without the two flags, a list that came empty would read as "Sin cambios" in each row;
        // its column stays blank instead.
        UpdateData->SetRows(r + 1, {row.Name, ValueText(row.Modified),
                                    FHasCurrent ? ValueText(row.Conflicting) : QString(),
                                    FHasOriginal ? ValueText(row.Original) : QString()});
    }
    // No row is picked out: the grid only shows.
    UpdateData->Table()->clearSelection();
}

TReconcileAction TReconcileErrorForm::Action() const {
    const int index = ActionGroup->ItemIndex();
    // No selection gives index -1, which counts as raAbort; SetAction asks for that same state
    // when its action is not in the list.
    return index >= 0 && index < Actions().size() ? Actions()[index] : raAbort;
}

void TReconcileErrorForm::SetAction(TReconcileAction action) {
    ActionGroup->SetItemIndex(int(Actions().indexOf(action)));
}

TReconcileAction HandleReconcileError(TDataSet* DataSet, TUpdateKind UpdateKind,
                                      EReconcileError& ReconcileError) {
    TReconcileErrorForm form(nullptr, DataSet, UpdateKind, ReconcileError);
    form.AfterConstruction();
    // Leaving the form other than by OK aborts, whatever the radio group shows.
    return form.ShowModal() == mrOk ? form.Action() : raAbort;
}
