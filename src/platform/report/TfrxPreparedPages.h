#pragma once
// The result of preparing a report: pages of positioned primitives (text boxes, pictures, lines)
// in report units from the paper's top-left corner. Preview, print and every export read only this.

#include "platform/report/ReportTypes.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

struct TfrxPreparedObject {
    enum TKind { pkText, pkPicture, pkLine };
    TKind Kind = pkText;
    QRectF Rect;
    QString Text;
    QFont Font;
    TColor FontColor = clBlack;
    TfrxHAlign HAlign = haLeft;
    TfrxVAlign VAlign = vaTop;
    bool WordWrap = true;
    double GapX = 0;
    double GapY = 0;
    TColor Fill = clNone;
    TfrxFrameTypes Frame = 0;
    double FrameWidth = 1;
    TColor FrameColor = clBlack;
    QImage Image;          // pkPicture
    bool Stretched = true; // pkPicture
    bool KeepAspectRatio = true;
    bool Center = false;
};

struct TfrxPreparedPage {
    double PaperWidth = 210; // millimetres
    double PaperHeight = 297;
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10;
    TfrxPrinterOrientation Orientation = poPortrait;
    QList<TfrxPreparedObject> Objects;

    double WidthUnits() const { return MMToUnits(PaperWidth); }
    double HeightUnits() const { return MMToUnits(PaperHeight); }
};

class TfrxPreparedPages {
public:
    int Count() const { return int(FPages.size()); }
    const TfrxPreparedPage& Page(int index) const { return FPages.at(index); }
    TfrxPreparedPage& Page(int index) { return FPages[index]; }
    const QList<TfrxPreparedPage>& Pages() const { return FPages; }
    TfrxPreparedPage& AddPage(const TfrxPreparedPage& page) {
        FPages.append(page);
        return FPages.last();
    }
    void Clear() { FPages.clear(); }
    /// Every text of the page, top to bottom then left to right (what a reader sees).
    QStringList Texts(int index) const;

private:
    QList<TfrxPreparedPage> FPages;
};
