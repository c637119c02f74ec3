#include "platform/report/TfrxMemoView.h"

#include <QFont>

QFont TfrxMemoView::Font() const {
    QFont font(FFontName);
    font.setPointSizeF(FFontSize > 0 ? FFontSize : 10);
    font.setBold(FFontStyle & fsBold);
    font.setItalic(FFontStyle & fsItalic);
    font.setUnderline(FFontStyle & fsUnderline);
    font.setStrikeOut(FFontStyle & fsStrikeOut);
    return font;
}
