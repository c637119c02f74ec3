#pragma once
// Shared vocabulary of the report engine: units, alignments, frames and the engine's error.
// Positions and sizes of report objects are in report units (1/96 inch); paper sizes and margins
// are in millimetres.

#include "platform/rtl/Exceptions.h"
#include "platform/ui/UITypes.h"

TESMAR_DECLARE_EXCEPTION(EfrxReportError, Exception)

/// Report units per millimetre (96 units per inch).
constexpr double fr01mm = 96.0 / 25.4;
/// Twips (Word's unit) per report unit.
constexpr double frTwipsPerUnit = 15.0;

inline double MMToUnits(double mm) {
    return mm * fr01mm;
}
inline double UnitsToMM(double units) {
    return units / fr01mm;
}

enum TfrxHAlign { haLeft, haRight, haCenter, haBlock };
enum TfrxVAlign { vaTop, vaBottom, vaCenter };
enum TfrxStretchMode { smDontStretch, smActualHeight, smMaxHeight };
enum TfrxPrinterOrientation { poPortrait, poLandscape };

enum TfrxFrameTyp { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8 };
using TfrxFrameTypes = int;
constexpr TfrxFrameTypes frAllFrames = ftLeft | ftRight | ftTop | ftBottom;
