#pragma once
// One parameter of a command text (":NAME"): a name, a data type, a direction and a value.

#include "platform/db/DBTypes.h"
#include "platform/remote/ProviderTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class TParams;

class TParam {
public:
    TParam() = default;
    TParam(const QString& name, TFieldType dataType = TFieldType::ftUnknown, TParamType paramType = ptInput)
        : FName(name), FDataType(dataType), FParamType(paramType) {}

    const QString& Name() const { return FName; }
    void SetName(const QString& value) { FName = value; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType value) { FDataType = value; }
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType value) { FParamType = value; }

    /// Null until a value is given.
    const QVariant& Value() const { return FValue; }
    /// Takes the value; an unknown data type becomes the value's type.
    void SetValue(const QVariant& value);
    bool IsNull() const;
    void Clear() { FValue = QVariant::fromValue(nullptr); }
    bool Bound() const { return FBound; }

    QString AsString() const;
    void SetAsString(const QString& value);
    int AsInteger() const;
    void SetAsInteger(int value);
    void SetAsSmallInt(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    void SetAsCurrency(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);
    void SetAsDate(const QDateTime& value);

    /// Copies name, types and value.
    void Assign(const TParam& source) { *this = source; }
    TParamValue ToParamValue() const;

private:
    void Set(TFieldType type, const QVariant& value);

    QString FName;
    TFieldType FDataType = TFieldType::ftUnknown;
    TParamType FParamType = ptInput;
    QVariant FValue = QVariant::fromValue(nullptr);
    bool FBound = false;
};
