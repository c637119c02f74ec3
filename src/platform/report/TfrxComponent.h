#pragma once
// The base of everything a report definition holds: pages, bands and the objects on them.
// Geometry is in report units relative to the parent (a band's objects to the band, a page's
// bands to the page's printable area). Children are the owned report components in creation order.

#include "platform/report/ReportTypes.h"
#include "platform/rtl/TComponent.h"

class TfrxReport;
class TfrxReportPage;

class TfrxComponent : public TComponent {
    Q_OBJECT
    Q_PROPERTY(double Left READ Left WRITE SetLeft)
    Q_PROPERTY(double Top READ Top WRITE SetTop)
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    explicit TfrxComponent(TComponent* AOwner = nullptr);

    double Left() const { return FLeft; }
    void SetLeft(double value) { FLeft = value; }
    double Top() const { return FTop; }
    void SetTop(double value) { FTop = value; }
    double Width() const { return FWidth; }
    void SetWidth(double value) { FWidth = value; }
    double Height() const { return FHeight; }
    void SetHeight(double value) { FHeight = value; }
    void SetBounds(double left, double top, double width, double height);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }

    /// The owned report components (bands of a page, objects of a band) in creation order.
    QList<TfrxComponent*> Objects() const;
    /// The report this component belongs to, or null.
    TfrxReport* Report() const;
    /// The page this component lies on, or null.
    TfrxReportPage* Page() const;

private:
    double FLeft = 0;
    double FTop = 0;
    double FWidth = 0;
    double FHeight = 0;
    bool FVisible = true;
};
