/*
 * Copies a column definition to and from TFieldDesc. FieldNo is not carried over: FromDesc leaves
 * it at 0 until TFieldDefs::AddDef numbers its copy.
 */
#include "platform/db/TFieldDef.h"

TFieldDesc TFieldDef::ToDesc() const {
    TFieldDesc d;
    d.Name = Name;
    d.DataType = DataType;
    d.Size = Size;
    d.Precision = Precision;
    d.Required = Required;
    d.ReadOnly = ReadOnly;
    d.InKey = InKey;
    return d;
}

TFieldDef TFieldDef::FromDesc(const TFieldDesc& desc) {
    TFieldDef d(desc.Name, desc.DataType, desc.Size, desc.Required);
    d.Precision = desc.Precision;
    d.ReadOnly = desc.ReadOnly;
    d.InKey = desc.InKey;
    return d;
}
