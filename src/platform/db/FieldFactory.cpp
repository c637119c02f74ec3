#include "platform/db/FieldFactory.h"

#include "platform/db/DBConsts.h"
#include "platform/db/TAutoIncField.h"
#include "platform/db/TBCDField.h"
#include "platform/db/TBlobField.h"
#include "platform/db/TBooleanField.h"
#include "platform/db/TCurrencyField.h"
#include "platform/db/TDateField.h"
#include "platform/db/TDateTimeField.h"
#include "platform/db/TFMTBCDField.h"
#include "platform/db/TFloatField.h"
#include "platform/db/TGraphicField.h"
#include "platform/db/TIntegerField.h"
#include "platform/db/TLargeintField.h"
#include "platform/db/TMemoField.h"
#include "platform/db/TSQLTimeStampField.h"
#include "platform/db/TSmallintField.h"
#include "platform/db/TStringField.h"
#include "platform/db/TTimeField.h"
#include "platform/db/TWideMemoField.h"
#include "platform/db/TWideStringField.h"
#include "platform/db/TWordField.h"

static TField* createField(TFieldType type, TComponent* owner) {
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftGuid:
    case TFieldType::ftVariant: {
        auto* f = new TStringField(owner);
        return f;
    }
    case TFieldType::ftFixedChar: {
        auto* f = new TStringField(owner);
        f->SetFixedChar(true);
        return f;
    }
    case TFieldType::ftWideString:
        return new TWideStringField(owner);
    case TFieldType::ftFixedWideChar: {
        auto* f = new TWideStringField(owner);
        f->SetFixedChar(true);
        return f;
    }
    case TFieldType::ftSmallint:
        return new TSmallintField(owner);
    case TFieldType::ftInteger:
        return new TIntegerField(owner);
    case TFieldType::ftWord:
        return new TWordField(owner);
    case TFieldType::ftAutoInc:
        return new TAutoIncField(owner);
    case TFieldType::ftLargeint:
        return new TLargeintField(owner);
    case TFieldType::ftBoolean:
        return new TBooleanField(owner);
    case TFieldType::ftFloat:
        return new TFloatField(owner);
    case TFieldType::ftCurrency:
        return new TCurrencyField(owner);
    case TFieldType::ftBCD:
        return new TBCDField(owner);
    case TFieldType::ftFMTBcd:
        return new TFMTBCDField(owner);
    case TFieldType::ftDate:
        return new TDateField(owner);
    case TFieldType::ftTime:
        return new TTimeField(owner);
    case TFieldType::ftDateTime:
        return new TDateTimeField(owner);
    case TFieldType::ftTimeStamp:
        return new TSQLTimeStampField(owner);
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
        return new TMemoField(owner);
    case TFieldType::ftWideMemo:
        return new TWideMemoField(owner);
    case TFieldType::ftGraphic:
        return new TGraphicField(owner);
    case TFieldType::ftBlob:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        return new TBlobField(owner);
    case TFieldType::ftUnknown:
        break;
    }
    DatabaseError(QStringLiteral("Tipo de campo desconocido"));
}

TField* CreateFieldOfType(TFieldType type, TComponent* owner) {
    TField* f = createField(type, owner);
    // Tells apart types that share a class: ftString and ftGuid both give a TStringField, and
    // ftBytes and ftBlob both give a TBlobField. No null check is needed, since createField either
    // returns a new object or throws.
    f->SetDataType(type);
    return f;
}

QString FieldTypeName(TFieldType type) {
    // The position is the enumerator's numeric value, so the order must follow TFieldType: index 0
    // is "Unknown" and index 27, the last, is "WideMemo". Inserting a name in the middle shifts
    // the names after it.
    static const char* const names[] = {
        "Unknown",  "String",  "Smallint", "Integer",   "Word",     "Boolean",       "Float",
        "Currency", "BCD",     "Date",     "Time",      "DateTime", "Bytes",         "VarBytes",
        "AutoInc",  "Blob",    "Memo",     "Graphic",   "FmtMemo",  "FixedChar",     "WideString",
        "Largeint", "Variant", "Guid",     "TimeStamp", "FMTBcd",   "FixedWideChar", "WideMemo"};
    const int i = int(type);
    // The range check keeps a value cast from a bad integer, such as -1 or 28, from reading
    // outside the table.
    return i >= 0 && i < int(std::size(names)) ? QString::fromLatin1(names[i]) : QStringLiteral("Unknown");
}
