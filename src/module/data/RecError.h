#pragma once
// The platform's reconcile-error dialog: the record the server refused, field by field (the value
// sent, the server's current value, the value as fetched), the server's message, and the action
// to take as radio items. Shown modally through the UI driver.

#include "platform/db/EReconcileError.h"
#include "platform/db/TClientDataSet.h"
#include "platform/ui/TForm.h"

class TLabel;
class TMemo;
class TStringGrid;
class TRadioGroup;
class TCheckBox;
class TButton;

class TReconcileErrorForm : public TForm {
    Q_OBJECT

public:
    TReconcileErrorForm(TComponent* AOwner, TDataSet* DataSet, TUpdateKind UpdateKind,
                        const EReconcileError& E);

    /// The actions in the order of the radio items.
    static const QList<TReconcileAction>& Actions();
    /// The checked action.
    TReconcileAction Action() const;
    void SetAction(TReconcileAction action);
    /// Rebuilds the grid from the check boxes' filters.
    void UpdateGrid();

    TLabel* UpdateType = nullptr;
    TMemo* ErrorMessage = nullptr;
    TStringGrid* UpdateData = nullptr;
    TRadioGroup* ActionGroup = nullptr;
    TCheckBox* ConflictsOnly = nullptr;
    TCheckBox* ChangedOnly = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    struct FieldRow {
        QString Name;
        QVariant Modified, Conflicting, Original;
        bool Changed = false, Conflict = false;
    };
    QList<FieldRow> FRows;
    bool FHasCurrent = false;
    bool FHasOriginal = false;
};

/// Shows the dialog for the refused record; OK answers the checked action, closing the dialog
/// any other way answers raAbort.
TReconcileAction HandleReconcileError(TDataSet* DataSet, TUpdateKind UpdateKind,
                                      EReconcileError& ReconcileError);
