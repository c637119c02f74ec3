#pragma once
// A rectangle: the frame (all four sides unless told otherwise) around the fill colour.

#include "platform/report/TfrxView.h"

class TfrxShapeView : public TfrxView {
    Q_OBJECT

public:
    explicit TfrxShapeView(TComponent* AOwner = nullptr) : TfrxView(AOwner) { SetFrameTyp(frAllFrames); }
};
