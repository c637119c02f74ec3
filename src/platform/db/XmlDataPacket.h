#pragma once
// The host platform's XML data packet: the file a client dataset saves and loads.
//
//   <?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>
//   <FIELD attrname="COD_EMPR" fieldtype="i2" required="true"/> ...</FIELDS>
//   <PARAMS CHANGE_LOG="2 1 8" LCID="1033"/></METADATA>
//   <ROWDATA><ROW COD_EMPR="1" NOM_UBIF="Sede"/> ...</ROWDATA></DATAPACKET>
//
// Field types (TFieldType -> fieldtype [SUBTYPE], value text):
//   ftString "string" WIDTH=chars; ftFixedChar the same with SUBTYPE="FixedChar"; ftGuid SUBTYPE="Guid";
//   ftWideString "string.uni" WIDTH=bytes (2 per char); ftFixedWideChar also SUBTYPE="FixedChar";
//   ftSmallint "i2", ftInteger "i4", ftWord "ui2", ftLargeint "i8", ftAutoInc "i4" SUBTYPE="Autoinc";
//   ftFloat "r8", ftCurrency "r8" SUBTYPE="Money" (shortest exact decimal text);
//   ftBCD "fixed", ftFMTBcd "fixedFMT", WIDTH=digits DECIMALS=decimals (every digit of the decimal,
//   without trailing decimal zeros);
//   ftDate "date" (20240131), ftTime "time" (12:30:00000: seconds then milliseconds),
//   ftDateTime "dateTime", ftTimeStamp "SQLdateTime" (20240131T12:30:00000);
//   ftBoolean "boolean" (TRUE/FALSE);
//   ftMemo "bin.hex" SUBTYPE="Text", ftFmtMemo SUBTYPE="Formatted", ftWideMemo SUBTYPE="WideText",
//   ftBlob SUBTYPE="Binary", ftGraphic SUBTYPE="Graphics", ftBytes SUBTYPE="Bytes" WIDTH,
//   ftVarBytes SUBTYPE="VarBytes" WIDTH: base64 of the bytes. Text memos are Latin-1 when their text
//   fits, else UTF-8, and are read as UTF-8 when valid, else as Latin-1; wide memos are UTF-16LE.
//   Also readonly="true", required="true", and <PARAMS PROVFLAGS="7"/> inside a key field.
// Values in QVariant: int (i1, i2, i4, ui1, ui2), qlonglong (i8, ui4), double, TBcd (fixed, fixedFMT;
// written from any number), QString, QDate, QTime,
// QDateTime, bool, QByteArray (blobs). A Null value is an absent attribute.
// A field name that is no XML name (spaces, accents at the start, "RowState" ...) is written as
// fieldname="the name" with attrname escaped (_xHHHH_ per character), and rows use the attrname.
//
// Rows and change log. RowState holds the flags below. A modified record is two consecutive rows:
// its original (dsRecOrg, every value) and then its current version (dsRecModified), which carries
// only what changed: Unassigned values are unchanged and their attributes absent, a value changed to
// Null is named in the row's RowNulls attribute. CHANGE_LOG in PARAMS is derived from the rows when
// written; when read, each modified row is placed right after its original and CHANGE_LOG is not
// returned in Params.

#include "platform/remote/ProviderTypes.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

class QIODevice;

/// RowState flags of the packet, named as on the host platform.
constexpr int dsRecUnmodified = 0x0000;
constexpr int dsRecOrg = 0x0001; // the original of a modified record
constexpr int dsRecDeleted = 0x0002;
constexpr int dsRecNew = 0x0004;      // inserted
constexpr int dsRecModified = 0x0008; // the current version of a modified record

struct TXmlPacketRow {
    int RowState = 0;
    QVariantList Values; // one per field
};

struct TXmlDataPacket {
    QList<TFieldDesc> Fields;
    QList<TXmlPacketRow> Rows;
    QVariantMap Params; // attributes of METADATA's PARAMS (LCID ...), values as text when read
};

/// Writes the packet as UTF-8; raises EDatabaseError for a field type or value it cannot write.
void WriteXmlDataPacket(const TXmlDataPacket& packet, QIODevice& device);

/// Reads a packet; raises EDatabaseError on a bad packet.
TXmlDataPacket ReadXmlDataPacket(QIODevice& device);
