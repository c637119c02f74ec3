#pragma once
// Building a form's controls in code, as its resource would: a named control on its parent at
// its place, a fixed-size caption, and the busy cursor for the length of a step.

#include "platform/ui/TLabel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TWinControl.h"

template <typename T>
T* Nuevo(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    auto* control = new T(owner);
    control->SetName(QString::fromLatin1(name));
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

inline TLabel* Etiqueta(TComponent* owner, TWinControl* parent, const char* name, const QString& caption,
                        int left, int top, int width) {
    auto* label = Nuevo<TLabel>(owner, parent, name, left, top, width, 16);
    label->SetAutoSize(false);
    label->SetCaption(caption);
    return label;
}
