#pragma once
// TZsDivPol: the flat button that fills the country, department, municipality and locality codes
// of the current record of its data source from the political-division picker.

#include "platform/ui/TSpeedButton.h"

#include <QStringList>

class TCustomRemoteServer;
class TDataSet;
class TDataSource;

class TZsDivPol : public TSpeedButton {
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/TCustomRemoteServer.h")
    Q_MOC_INCLUDE("platform/db/TDataSource.h")
    Q_PROPERTY(QStringList Campos READ Campos WRITE SetCampos)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TCustomRemoteServer* RemoteServer READ RemoteServer WRITE SetRemoteServer)

public:
    explicit TZsDivPol(TComponent* AOwner = nullptr);

    /// Field names of the country, department, municipality and locality codes, in this order;
    /// fewer lines leave the later codes out.
    QStringList Campos() const { return FCampos; }
    void SetCampos(const QStringList& value) { FCampos = value; }
    TDataSource* DataSource() const { return FDataSource; }
    /// Also takes the data set's remote server when none is set and it is a client data set.
    void SetDataSource(TDataSource* value);
    TCustomRemoteServer* RemoteServer() const { return FRemoteServer; }
    void SetRemoteServer(TCustomRemoteServer* value);

    /// Picks a division and writes its codes into the record.
    void Click() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    /// The code of line `posicion` of Campos in the record; 0 when missing, not positive or unreadable.
    short LeerCodigo(TDataSet* dataSet, int posicion) const;
    void EscribirCodigo(TDataSet* dataSet, int posicion, short codigo) const;

    QStringList FCampos;
    TDataSource* FDataSource = nullptr;
    TCustomRemoteServer* FRemoteServer = nullptr;
};
