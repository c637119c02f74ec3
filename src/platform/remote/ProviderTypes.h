#pragma once
// Data that crosses the provider protocol: field descriptions, data packets, deltas and
// record errors, and the application server's interface as a client dataset sees it.
// Shared by the dataset engine (client side) and the application server (server side).

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

/// Field data types, named as on the host platform.
enum class TFieldType : int {
    ftUnknown = 0, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
    ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo,
    ftGraphic, ftFmtMemo, ftFixedChar, ftWideString, ftLargeint, ftVariant, ftGuid,
    ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo
};

/// One column as the provider describes it.
struct TFieldDesc {
    QString Name;             // as reported by the server (upper case)
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;             // characters of a string, digits of a BCD, 0 otherwise
    int Precision = 0;        // decimals of a BCD
    bool Required = false;    // NOT NULL
    bool ReadOnly = false;    // not in the resolved table (computed, joined)
    bool InKey = false;       // part of the resolved table's primary key
};

struct TDataPacketData {
    QList<TFieldDesc> Fields;
    QList<QVariantList> Rows;  // one value per field; Null for SQL NULL
};

enum class TUpdateStatus : int { usUnmodified = 0, usModified, usInserted, usDeleted };

/// One changed record of a delta.
struct TDeltaRecord {
    TUpdateStatus Status = TUpdateStatus::usUnmodified;
    QVariantList OldValues;  // modified and deleted records: the values as fetched
    QVariantList NewValues;  // modified: Unassigned where unchanged; inserted: every value
};

struct TDeltaPacket {
    QList<TFieldDesc> Fields;
    QList<TDeltaRecord> Records;
};

/// A record the server could not apply.
struct TRecordError {
    int RecordIndex = -1;        // index into TDeltaPacket::Records
    QString Message;
    int ErrorCode = 0;
    QVariantList CurrentValues;  // the row as the server holds it now, empty when none
};

struct TParamValue {
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    QVariant Value;
};

/// The application server as a client dataset and a connection see it.
class IAppServer {
public:
    virtual ~IAppServer() = default;

    /// Runs the provider's query (the command text when given) and returns every row.
    virtual TDataPacketData AS_GetRecords(const QString& providerName, const QString& commandText,
                                          const QList<TParamValue>& params) = 0;

    /// Applies a delta in one transaction; returns the records that failed. At most
    /// maxErrors failures are tolerated (-1: any number) before the whole apply is undone.
    virtual QList<TRecordError> AS_ApplyUpdates(const QString& providerName, const QString& commandText,
                                                const TDeltaPacket& delta, int maxErrors,
                                                int& errorCount) = 0;

    /// Calls a dispatch method; by-reference arguments come back in args.
    virtual QVariant Call(const QString& method, QVariantList& args) = 0;
};
