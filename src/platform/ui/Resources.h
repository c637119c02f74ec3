#pragma once
// The program's bitmap and cursor resources, by name (case-insensitive). The built-in pictures
// are drawn on first use; a program may register more.

#include "platform/rtl/Exceptions.h"
#include "platform/ui/TBitmap.h"

#include <QCursor>
#include <QStringList>
#include <functional>

TESMAR_DECLARE_EXCEPTION(EResNotFound, Exception)

/// The bitmap resource `name`; raises EResNotFound "Resource NAME not found" when unknown.
TBitmap LoadBitmapResource(const QString& name);
bool HasBitmapResource(const QString& name);
/// Adds (or replaces) a bitmap resource drawn by `make` on first use.
void RegisterBitmapResource(const QString& name, std::function<QImage()> make);
QStringList BitmapResourceNames();

/// The cursor resource `name` ("AYUDA": a hand with a question mark); raises EResNotFound.
QCursor LoadCursorResource(const QString& name);
/// The picture of a cursor resource (for looking at it).
QImage CursorResourceImage(const QString& name);

/// Registers the built-in pictures (done on first look-up).
void RegisterBuiltinBitmaps();
