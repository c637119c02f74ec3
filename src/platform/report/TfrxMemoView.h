#pragma once
// A text box. Its text mixes literal text with [expressions]; bound to a dataset field, it shows
// the field's value instead. It may grow to fit its text (StretchMode).

#include "platform/report/TfrxView.h"

#include <QFont>
#include <optional>

class TfrxMemoView : public TfrxView {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(double FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(int FontStyle READ FontStyle WRITE SetFontStyle)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int HAlign READ HAlign WRITE SetHAlign)
    Q_PROPERTY(int VAlign READ VAlign WRITE SetVAlign)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(int StretchMode READ StretchMode WRITE SetStretchMode)
    Q_PROPERTY(double GapX READ GapX WRITE SetGapX)
    Q_PROPERTY(double GapY READ GapY WRITE SetGapY)

public:
    explicit TfrxMemoView(TComponent* AOwner = nullptr) : TfrxView(AOwner) {}

    const QString& Text() const { return FText; }
    void SetText(const QString& value) { FText = value; }
    const QString& FontName() const { return FFontName; }
    void SetFontName(const QString& value) {
        FFontName = value;
        FFont.reset();
    }
    /// Points.
    double FontSize() const { return FFontSize; }
    void SetFontSize(double value) {
        FFontSize = value;
        FFont.reset();
    }
    /// TFontStyle flags (fsBold ...).
    TFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles value) {
        FFontStyle = value;
        FFont.reset();
    }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value) { FFontColor = value; }
    void SetFont(const QString& name, double size, TFontStyles style = 0) {
        FFontName = name;
        FFontSize = size;
        FFontStyle = style;
        FFont.reset();
    }
    TfrxHAlign HAlign() const { return TfrxHAlign(FHAlign); }
    void SetHAlign(int value) { FHAlign = value; }
    TfrxVAlign VAlign() const { return TfrxVAlign(FVAlign); }
    void SetVAlign(int value) { FVAlign = value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value) { FWordWrap = value; }
    TfrxStretchMode StretchMode() const { return TfrxStretchMode(FStretchMode); }
    void SetStretchMode(int value) { FStretchMode = value; }
    /// Inner padding, report units.
    double GapX() const { return FGapX; }
    void SetGapX(double value) { FGapX = value; }
    double GapY() const { return FGapY; }
    void SetGapY(double value) { FGapY = value; }

    /// The font as Qt draws it (point size). Built once per change: every prepared text of the
    /// memo shares it.
    QFont Font() const;

private:
    QString FText;
    QString FFontName = QStringLiteral("Arial");
    double FFontSize = 10;
    TFontStyles FFontStyle = 0;
    TColor FFontColor = clBlack;
    int FHAlign = haLeft;
    int FVAlign = vaTop;
    bool FWordWrap = true;
    int FStretchMode = smDontStretch;
    double FGapX = 2;
    double FGapY = 1;
    mutable std::optional<QFont> FFont;
};
