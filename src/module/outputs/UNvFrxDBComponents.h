#pragma once
// Report datasets that run their own SQL through the application server. TNvFrxDBComponents
// names the remote server such datasets use when they have none of their own; the instances
// stack, the latest created being the current one. TNvFrxDataSet is a report dataset over its own
// client dataset on the generic provider, with report parameters bound before it opens.

#include "platform/db/TCustomRemoteServer.h"
#include "platform/remote/ProviderTypes.h"
#include "platform/report/TfrxCustomQuery.h"
#include "platform/rtl/TStringList.h"

#include <QPointer>

class SClientDataSet;
class TfrxReport;

class TNvFrxDBComponents : public TComponent {
    Q_OBJECT

public:
    /// Becomes the current instance; the previous one is remembered.
    explicit TNvFrxDBComponents(TComponent* AOwner = nullptr);
    /// The previous instance becomes current again when this one is.
    ~TNvFrxDBComponents() override;

    /// The instance created last and still alive, or null.
    static TNvFrxDBComponents* Current();

    TCustomRemoteServer* DefaultDatabase() const { return FDefaultDatabase; }
    void SetDefaultDatabase(TCustomRemoteServer* value);

    QString GetDescription() const { return QStringLiteral("Norvale FrxDBComponents"); }

private:
    QPointer<TCustomRemoteServer> FDefaultDatabase;
    QPointer<TNvFrxDBComponents> FOldComponents;
};

/// Registers TNvFrxDataSet with the report engine, so that definitions hold it and the designer
/// offers it (once; later calls do nothing).
void RegistrarNvFrxDataSet();

class TNvFrxDataSet : public TfrxCustomQuery {
    Q_OBJECT

public:
    /// Makes its own client dataset the one it reads and takes the default database.
    explicit TNvFrxDataSet(TComponent* AOwner = nullptr);
    ~TNvFrxDataSet() override;

    /// Created for a report: takes the first remote server found among the components of the
    /// report and of its owner.
    static TNvFrxDataSet* DesignCreate(TComponent* AOwner, TfrxReport* pReport);

    /// The dataset's own server, else the default one.
    TCustomRemoteServer* DataBase() const;
    /// Null falls back to the default database.
    void SetDataBase(TCustomRemoteServer* value);
    /// True when a remote server results.
    bool Connected() const { return DataBase() != nullptr; }

    TStringList& SQL() { return FStrings; }
    QStringList SQLLines() const override { return FStrings.ToStringList(); }
    void SetSQLLines(const QStringList& lines) override;

    /// Names of the fields the report may use: the aliases, else the query's fields; empty while
    /// the dataset has neither aliases nor SQL.
    QStringList GetFieldList() override;
    /// Field aliases set for the designer ("FIELD=Alias"), kept as given.
    QStringList FieldAliases;

    /// The client dataset the report reads.
    SClientDataSet* Query() const { return FQuery; }

    QString GetDescription() const { return QStringLiteral("Norvale FrxDataset"); }

    /// Copies the SQL text into the client dataset (which parses its parameters) and binds them
    /// from the report parameters; `pReport` evaluates the expressions (null: none evaluated).
    void UpdateParams(TfrxReport* pReport);
    /// Sets the database again and reopens the query with the parameters bound; the report runs
    /// it before it prepares.
    void BeforeStartReport(TfrxReport* pReport) override;

private:
    SClientDataSet* FQuery = nullptr;
    QPointer<TCustomRemoteServer> FDataBase;
    TStringList FStrings;
    bool FLock = false;
};
