#pragma once
// The printed form of notes: a heading with the screen and record they belong to, then each note
// with its subject, dates, users, alert, lines and text. Laid out as a text document, so that
// long notes flow over as many pages as they need on a PDF file or a printer alike.

#include "platform/remote/ProviderTypes.h"

#include <QString>

class QPagedPaintDevice;

struct TEncabezadoNotas {
    QString Titulo;  // the screen's alias, or the form name
    QString Campo;   // the field the notes are about; "" for the whole form
    QString Valor;   // its value
    QString Usuario; // who prints
};

/// The HTML of the notes in `notes` (rows of GN_NOTAS).
QString HtmlNotas(const TEncabezadoNotas& header, const TDataPacketData& notes);

/// Lays the notes out on `device` (a QPdfWriter or a QPrinter), A4 portrait.
void ImprimirNotas(const TEncabezadoNotas& header, const TDataPacketData& notes, QPagedPaintDevice& device);
