#pragma once
// A framed group of controls with a caption.

#include "platform/ui/TWinControl.h"

class QGroupBox;

class TGroupBox : public TWinControl {
    Q_OBJECT

public:
    explicit TGroupBox(TComponent* AOwner = nullptr);
    QGroupBox* GroupBox() const;

protected:
    void TextChanged() override;
    void FontChanged() override;
    /// Aligned children keep clear of the frame and the caption.
    QRect AlignRect() const override;
};
