#pragma once
// Draws a chart with QPainter: bars, a pie with its legend, or a line, with the chart's name and
// what it measures as the title.

#include "TDefGrafica.h"

#include <QImage>
#include <QSize>

QImage DibujarGrafica(const TDefGrafica& def, const QList<TPuntoGrafica>& serie,
                      const QSize& size = QSize(820, 520));

/// A value as the chart writes it: thousands separated, at most two decimals.
QString FormatoValor(double value);
