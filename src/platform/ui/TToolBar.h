/*
 * Holds the size, indent, look and image list shared by a row of tool buttons. The setters end in
 * AlignControls, directly or through RefreshButtons, so button positions follow from these fields
 * and callers need no separate layout call.
 */
#pragma once
// A tool bar: its tool buttons are placed left to right in order, with the toolbar's images.

#include "platform/ui/TWinControl.h"

class TImageList;
class TToolButton;

class TToolBar : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(int ButtonHeight READ ButtonHeight WRITE SetButtonHeight)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool ShowCaptions READ ShowCaptions WRITE SetShowCaptions)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

public:
    explicit TToolBar(TComponent* AOwner = nullptr);

    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool value);
    int Indent() const { return FIndent; }
    void SetIndent(int value);
    /// The bar takes the width of its buttons.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;

    void AlignControls() override;

protected:
    // Forgets the image list when it is being removed, so FImages does not outlive its object.
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Refreshes the buttons before aligning them, as captions can change the widths.
    void RefreshButtons();

    int FButtonWidth = 23;
    int FButtonHeight = 22;
    bool FFlat = true;
    bool FShowCaptions = false;
    int FIndent = 0;
    bool FAutoSize = false;
    // Not owned: SetImages registers for a notice of its removal.
    TImageList* FImages = nullptr;

protected:
    // A changed set of controls moves the buttons after it, so the whole row is placed again.
    void ControlsChanged() override { AlignControls(); }
};
