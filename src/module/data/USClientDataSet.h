#pragma once
// The framework's client dataset: every post and delete goes to the server at once, the SQL text
// is also kept as a list of lines, and a record the server refuses is shown in the reconcile
// dialog so that the user can correct it.

#include "platform/db/TClientDataSet.h"
#include "platform/rtl/TStringList.h"

#include <optional>

class SClientDataSet : public TClientDataSet {
    Q_OBJECT
    Q_PROPERTY(bool AutoApply READ AutoApply WRITE SetAutoApply)
    Q_PROPERTY(int Company READ Company WRITE SetCompany)
    Q_PROPERTY(QString Criteria READ Criteria WRITE SetCriteria)
    Q_PROPERTY(QString SortCriteria READ SortCriteria WRITE SetSortCriteria)
    Q_PROPERTY(QString SMainTable READ SMainTable WRITE SetSMainTable)
    Q_PROPERTY(bool SAuditFields READ SAuditFields WRITE SetSAuditFields)
    Q_PROPERTY(bool DebugMode READ DebugMode WRITE SetDebugMode)
    Q_PROPERTY(QStringList SQL READ SQLLines WRITE SetSQLLines)

public:
    /// AutoApply on; refused records go to NimbusReconcileError.
    explicit SClientDataSet(TComponent* AOwner = nullptr);
    ~SClientDataSet() override;

    bool AutoApply() const { return FAutoApply; }
    void SetAutoApply(bool value) { FAutoApply = value; }
    // Declared for the forms' resources; the values are not kept.
    int Company() const { return 0; }
    void SetCompany(int) {}
    QString Criteria() const { return QString(); }
    void SetCriteria(const QString&) {}
    QString SortCriteria() const { return QString(); }
    void SetSortCriteria(const QString&) {}
    /// The table the dataset edits (the change log refuses a dataset without it).
    const QString& SMainTable() const { return FSMainTable; }
    void SetSMainTable(const QString& value) { FSMainTable = value; }
    bool SAuditFields() const { return FSAuditFields; }
    void SetSAuditFields(bool value) { FSAuditFields = value; }
    bool DebugMode() const { return FDebugMode; }
    void SetDebugMode(bool value) { FDebugMode = value; }
    QString CriteriaCR;
    QString SUser;

    /// The command text line by line; any change of the lines becomes the command text (lines
    /// joined by CR LF, without a final line break).
    TStringList& SQL() { return FSQL; }
    const TStringList& SQL() const { return FSQL; }
    /// Assigns a whole list: when its text differs, closes the dataset and takes the lines with
    /// one change notice.
    void SetSQL(const TStrings& value);
    QStringList SQLLines() const { return FSQL.ToStringList(); }
    void SetSQLLines(const QStringList& lines);

    /// The platform setter, then the dataset closes; the SQL list takes the text when it differs.
    void SetCommandText(const QString& value) override;

    /// The platform post, then the automatic apply.
    void Post() override;
    /// Giving up the correction of a change the server refused also drops that change, so that
    /// the rows shown are the rows stored.
    void Cancel() override;
    /// The platform's apply; a record the reconcile dialog sent back for correction is then in
    /// edit mode.
    int ApplyUpdates(int maxErrors);

    /// Shows the reconcile dialog for the refused record; its choice is the action. Unless the
    /// user cancels, the record is put back into edit mode once the apply ends.
    void NimbusReconcileError(TClientDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                              TReconcileAction& Action);
    /// Raises EDatabaseError with the server's message.
    void TesmarReconcileError(TClientDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                              TReconcileAction& Action);

protected:
    /// The platform delete, then the automatic apply.
    void InternalDelete() override;
    /// The SQL list takes the command text read from the resource, before the dataset opens.
    void Loaded() override;

private:
    QString SQLText() const;
    void SQLChanged();
    /// Sends the pending changes when AutoApply is on; failures other than refused records are
    /// raised again as "<name>: <message>".
    void ApplyPending();
    void EditAfterReconcile();

    bool FAutoApply = true;
    QString FSMainTable;
    bool FSAuditFields = false;
    bool FDebugMode = false;
    TStringList FSQL;
    std::optional<TBookmark> FEditAfterApply;
    /// The refused record whose correction is open.
    std::optional<TBookmark> FCorrecting;
};
