#pragma once
// A control's font: name, size in points, colour and style; tells its control when it changes.

#include "platform/ui/UITypes.h"

#include <QFont>
#include <QString>

class TFont {
public:
    TFont();

    QString Name() const { return FName; }
    void SetName(const QString& value);
    int Size() const { return FSize; }
    void SetSize(int value);
    /// Height in pixels as the host reports it: negative for a size in points at 96 dpi.
    int Height() const { return -(FSize * 96 + 36) / 72; }
    void SetHeight(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);

    /// Copies every attribute (one change notice).
    void Assign(const TFont& source);
    bool operator==(const TFont& other) const;

    QFont ToQFont() const;

    std::function<void()> OnChange;

private:
    void Changed();

    QString FName;
    int FSize;
    TColor FColor;
    TFontStyles FStyle = 0;
};
