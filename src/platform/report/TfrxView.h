#pragma once
// A visible object on a band: optionally bound to a report dataset's field, with a fill colour
// and a frame.

#include "platform/report/TfrxComponent.h"

class TfrxView : public TfrxComponent {
    Q_OBJECT
    Q_PROPERTY(QString DataSetName READ DataSetName WRITE SetDataSetName)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int FrameTyp READ FrameTyp WRITE SetFrameTyp)
    Q_PROPERTY(double FrameWidth READ FrameWidth WRITE SetFrameWidth)
    Q_PROPERTY(int FrameColor READ FrameColor WRITE SetFrameColor)

public:
    explicit TfrxView(TComponent* AOwner = nullptr) : TfrxComponent(AOwner) {}

    /// The user name of the report dataset the object reads DataField from.
    const QString& DataSetName() const { return FDataSetName; }
    void SetDataSetName(const QString& value) { FDataSetName = value; }
    const QString& DataField() const { return FDataField; }
    void SetDataField(const QString& value) { FDataField = value; }
    /// Fill colour; clNone leaves the page showing.
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    TfrxFrameTypes FrameTyp() const { return FFrameTyp; }
    void SetFrameTyp(TfrxFrameTypes value) { FFrameTyp = value; }
    double FrameWidth() const { return FFrameWidth; }
    void SetFrameWidth(double value) { FFrameWidth = value; }
    TColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor value) { FFrameColor = value; }

private:
    QString FDataSetName;
    QString FDataField;
    TColor FColor = clNone;
    TfrxFrameTypes FFrameTyp = 0;
    double FFrameWidth = 1;
    TColor FFrameColor = clBlack;
};
