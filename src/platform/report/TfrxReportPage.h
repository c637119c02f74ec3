#pragma once
// A page of the report definition: paper and margins in millimetres, and the bands. The engine
// reads the bands in the order of their Top: group headers and a header above the data band they
// belong to, the detail band below its master, group footers below, innermost group first.

#include "platform/report/TfrxComponent.h"

class TfrxBand;

class TfrxReportPage : public TfrxComponent {
    Q_OBJECT
    Q_PROPERTY(double PaperWidth READ PaperWidth WRITE SetPaperWidth)
    Q_PROPERTY(double PaperHeight READ PaperHeight WRITE SetPaperHeight)
    Q_PROPERTY(double LeftMargin READ LeftMargin WRITE SetLeftMargin)
    Q_PROPERTY(double RightMargin READ RightMargin WRITE SetRightMargin)
    Q_PROPERTY(double TopMargin READ TopMargin WRITE SetTopMargin)
    Q_PROPERTY(double BottomMargin READ BottomMargin WRITE SetBottomMargin)
    Q_PROPERTY(int Orientation READ Orientation WRITE SetOrientation)

public:
    explicit TfrxReportPage(TComponent* AOwner = nullptr);

    /// Millimetres, as the paper lies in the current orientation.
    double PaperWidth() const { return FPaperWidth; }
    void SetPaperWidth(double value) { FPaperWidth = value; }
    double PaperHeight() const { return FPaperHeight; }
    void SetPaperHeight(double value) { FPaperHeight = value; }
    double LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(double value) { FLeftMargin = value; }
    double RightMargin() const { return FRightMargin; }
    void SetRightMargin(double value) { FRightMargin = value; }
    double TopMargin() const { return FTopMargin; }
    void SetTopMargin(double value) { FTopMargin = value; }
    double BottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(double value) { FBottomMargin = value; }
    void SetMargins(double left, double top, double right, double bottom);
    TfrxPrinterOrientation Orientation() const { return TfrxPrinterOrientation(FOrientation); }
    /// Turning the paper swaps its width and height.
    void SetOrientation(int value);

    /// Width of the printable area in report units.
    double PrintableWidth() const { return MMToUnits(FPaperWidth - FLeftMargin - FRightMargin); }
    /// The page's bands sorted by Top.
    QList<TfrxBand*> Bands() const;
    /// The first band of class T, or null.
    template <class T> T* FindBand() const {
        for (TfrxBand* band : Bands())
            if (auto* b = qobject_cast<T*>(band)) return b;
        return nullptr;
    }

private:
    double FPaperWidth = 210;
    double FPaperHeight = 297;
    double FLeftMargin = 10;
    double FRightMargin = 10;
    double FTopMargin = 10;
    double FBottomMargin = 10;
    int FOrientation = poPortrait;
};
