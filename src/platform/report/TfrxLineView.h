#pragma once
// A line from (Left, Top) to (Left + Width, Top + Height) in the frame's width and colour.

#include "platform/report/TfrxView.h"

class TfrxLineView : public TfrxView {
    Q_OBJECT

public:
    explicit TfrxLineView(TComponent* AOwner = nullptr) : TfrxView(AOwner) {}
};
