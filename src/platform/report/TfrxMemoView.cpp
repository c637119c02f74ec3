#include "platform/report/TfrxMemoView.h"

#include <QFont>
#include <QGuiApplication>

QFont TfrxMemoView::Font() const {
    if (FFont) return *FFont;
    QFont font(FFontName);
    font.setPointSizeF(FFontSize > 0 ? FFontSize : 10);
    font.setBold(FFontStyle & fsBold);
    font.setItalic(FFontStyle & fsItalic);
    font.setUnderline(FFontStyle & fsUnderline);
    font.setStrikeOut(FFontStyle & fsStrikeOut);
    // A font made before the application stands takes a default resolution; keep only real ones.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) FFont = font;
    return font;
}
