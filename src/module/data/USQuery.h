#pragma once
// The framework's direct-database query. The forms of this module never open one; the change
// log accepts it as a watched dataset. Its values are stored with the form and have no behaviour
// here. The direct-database query class it extends has no stand-in, so it rests on the client
// dataset, which gives it the dataset interface.

#include "platform/db/TClientDataSet.h"

class SQuery : public TClientDataSet {
    Q_OBJECT
    Q_PROPERTY(QString SMainTable MEMBER SMainTable)
    Q_PROPERTY(int Company MEMBER Company)
    Q_PROPERTY(QString Criteria MEMBER Criteria)
    Q_PROPERTY(QString SortCriteria MEMBER SortCriteria)
    Q_PROPERTY(bool DebugMode MEMBER DebugMode)
    Q_PROPERTY(QString SProgramName MEMBER SProgramName)
    Q_PROPERTY(QString SUser MEMBER SUser)
    Q_PROPERTY(QString OriginalSQL MEMBER OriginalSQL)
    Q_PROPERTY(QString SIPcliente MEMBER SIPcliente)
    Q_PROPERTY(QString SMaquinaCliente MEMBER SMaquinaCliente)
    Q_PROPERTY(bool SLogSQL MEMBER SLogSQL)
    Q_PROPERTY(bool SFiltrarUsuarioLog MEMBER SFiltrarUsuarioLog)
    Q_PROPERTY(bool SFiltrarProgramaLog MEMBER SFiltrarProgramaLog)
    Q_PROPERTY(int STiempoLog MEMBER STiempoLog)
    Q_PROPERTY(QString SHostNameLog MEMBER SHostNameLog)
    Q_PROPERTY(QString SDataBaseLog MEMBER SDataBaseLog)
    Q_PROPERTY(QString SUserDataBaseLog MEMBER SUserDataBaseLog)
    Q_PROPERTY(QString SPasswordDataBaseLog MEMBER SPasswordDataBaseLog)

public:
    explicit SQuery(TComponent* AOwner = nullptr) : TClientDataSet(AOwner) {}

    QString SMainTable;
    int Company = 0;
    QString Criteria;
    QString SortCriteria;
    bool DebugMode = false;
    QString SProgramName;
    QString SUser;
    QString OriginalSQL;
    QString SIPcliente;
    QString SMaquinaCliente;
    bool SLogSQL = false;
    bool SFiltrarUsuarioLog = false;
    bool SFiltrarProgramaLog = false;
    int STiempoLog = 0;
    QString SHostNameLog;
    QString SDataBaseLog;
    QString SUserDataBaseLog;
    QString SPasswordDataBaseLog;
};
