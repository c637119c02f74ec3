#pragma once
// A status bar at the bottom of a form: panels with text and width, or one simple text.

#include "platform/ui/TControl.h"

#include <memory>
#include <vector>

class TStatusBar;

class TStatusPanel {
public:
    QString Text() const { return FText; }
    void SetText(const QString& value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);
    int Index() const { return FIndex; }

private:
    friend class TStatusBar;
    TStatusBar* FBar = nullptr;
    int FIndex = 0;
    QString FText;
    int FWidth = 50;
    int FAlignment = taLeftJustify;
};

class TStatusBar : public TControl {
    Q_OBJECT
    Q_PROPERTY(bool SimplePanel READ SimplePanel WRITE SetSimplePanel)
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE SetSimpleText)
    Q_PROPERTY(bool SizeGrip READ SizeGrip WRITE SetSizeGrip)

public:
    explicit TStatusBar(TComponent* AOwner = nullptr);

    int PanelCount() const { return int(FPanels.size()); }
    /// Panels(i); raises EListError outside the list.
    TStatusPanel* Panels(int index) const;
    TStatusPanel* AddPanel();
    void ClearPanels();
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool value);
    QString SimpleText() const { return FSimpleText; }
    void SetSimpleText(const QString& value);
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool value);

    /// The rectangle of a panel (the last one takes the rest of the width).
    QRect PanelRect(int index) const;

private:
    friend class TStatusPanel;
    std::vector<std::unique_ptr<TStatusPanel>> FPanels;
    bool FSimplePanel = false;
    QString FSimpleText;
    bool FSizeGrip = true;
};
