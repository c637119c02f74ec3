#include "module/data/USClientDataSet.h"

#include "module/data/RecError.h"
#include "platform/remote/TTransport.h"
#include "platform/rtl/Exceptions.h"

SClientDataSet::SClientDataSet(TComponent* AOwner) : TClientDataSet(AOwner) {
    OnReconcileError = [this](TClientDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                              TReconcileAction& Action) {
        NimbusReconcileError(DataSet, E, UpdateKind, Action);
    };
    FSQL.OnChange = [this](TStringList*) { SQLChanged(); };
}

SClientDataSet::~SClientDataSet() {
    FSQL.OnChange = nullptr;
}

QString SClientDataSet::SQLText() const {
    return FSQL.ToStringList().join(QStringLiteral("\r\n"));
}

void SClientDataSet::SQLChanged() {
    SetCommandText(SQLText());
}

void SClientDataSet::SetCommandText(const QString& value) {
    TClientDataSet::SetCommandText(value);
    // While the resource is read, a close would drop a streamed Active; Loaded syncs the list.
    if (IsLoading()) return;
    Close();
    if (SQLText() != value) FSQL.SetText(value);
}

void SClientDataSet::SetSQL(const TStrings& value) {
    TStringList lines;
    lines.Assign(value);
    const QString text = lines.ToStringList().join(QStringLiteral("\r\n"));
    if (text == SQLText()) return;
    if (!IsLoading()) Close();
    FSQL.BeginUpdate();
    FSQL.Assign(value);
    FSQL.EndUpdate();
    if (CommandText() != text) SetCommandText(text);
}

void SClientDataSet::SetSQLLines(const QStringList& lines) {
    SetSQL(TStringList(lines));
}

void SClientDataSet::Loaded() {
    if (!CommandText().isEmpty() && SQLText() != CommandText()) {
        const auto handler = std::move(FSQL.OnChange);
        FSQL.OnChange = nullptr;
        FSQL.SetText(CommandText());
        FSQL.OnChange = handler;
    }
    TClientDataSet::Loaded();
}

void SClientDataSet::Post() {
    TClientDataSet::Post();
    ApplyPending();
}

void SClientDataSet::Cancel() {
    const bool refused = FCorrecting && State() == dsEdit && GetBookmark() == *FCorrecting;
    FCorrecting.reset();
    TClientDataSet::Cancel();
    if (refused && UpdateStatus() != usUnmodified) RevertRecord();
}

void SClientDataSet::InternalDelete() {
    TClientDataSet::InternalDelete();
    ApplyPending();
}

void SClientDataSet::ApplyPending() {
    if (!FAutoApply || ChangeCount() == 0) return;
    try {
        ApplyUpdates(-1);
    } catch (const EConnectionLost&) {
        // Still pending: applied again once the form reconnects.
        RaiseWithContext<EConnectionLost>(Name() + QStringLiteral(": "));
    } catch (const Exception&) {
        // Not a database error, so that a delete-error handler asking to retry cannot delete
        // the next record: the local delete already happened and stays pending.
        RaiseWithContext(Name() + QStringLiteral(": "));
    }
}

int SClientDataSet::ApplyUpdates(int maxErrors) {
    FEditAfterApply.reset();
    FCorrecting.reset();
    const int errors = TClientDataSet::ApplyUpdates(maxErrors);
    EditAfterReconcile();
    return errors;
}

void SClientDataSet::EditAfterReconcile() {
    if (!FEditAfterApply) return;
    const TBookmark bookmark = *FEditAfterApply;
    FEditAfterApply.reset();
    if (State() != dsBrowse || !BookmarkValid(bookmark)) return;
    GotoBookmark(bookmark);
    Edit();
    FCorrecting = bookmark;
}

void SClientDataSet::NimbusReconcileError(TClientDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                          TReconcileAction& Action) {
    Action = HandleReconcileError(DataSet, UpdateKind, E);
    // The platform carries out the action first (a refresh loads the server's row); the edit
    // follows when the apply is over. A refused delete has no record left to edit.
    if (Action != raCancel && UpdateKind != ukDelete && DataSet == this && !IsEmpty())
        FEditAfterApply = GetBookmark();
}

void SClientDataSet::TesmarReconcileError(TClientDataSet*, EReconcileError& E, TUpdateKind,
                                          TReconcileAction&) {
    throw EDatabaseError(E.Message());
}
