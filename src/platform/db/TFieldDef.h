#pragma once
// One column of a dataset as its storage describes it: the source of default fields at Open and
// of the columns CreateDataSet makes.

#include "platform/remote/ProviderTypes.h"

#include <QString>

class TFieldDef {
public:
    TFieldDef() = default;
    TFieldDef(const QString& name, TFieldType dataType, int size = 0, bool required = false)
        : Name(name), DataType(dataType), Size(size), Required(required) {}

    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;      // characters of a string, digits of a decimal
    int Precision = 0; // decimals of a decimal
    bool Required = false;
    bool ReadOnly = false;
    bool InKey = false;
    /// 1-based position in the definitions.
    int FieldNo = 0;

    TFieldDesc ToDesc() const;
    static TFieldDef FromDesc(const TFieldDesc& desc);
};
