#pragma once
// A page of a page control.

#include "platform/ui/TWinControl.h"

class TPageControl;

class TTabSheet : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
    Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)

public:
    explicit TTabSheet(TComponent* AOwner = nullptr);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return FPageControl; }
    /// Puts the sheet into a page control (as its last page); null takes it out.
    void SetPageControl(TPageControl* control);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);
    int PageIndex() const;
    void SetPageIndex(int value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value) { FImageIndex = value; }

protected:
    void TextChanged() override;
    /// The page control shows and hides its pages itself.
    void ApplyVisible() override {}

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    int FImageIndex = -1;
};
