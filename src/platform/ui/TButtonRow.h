#pragma once
// The row of buttons that ends a dialog ("Aceptar", "Cancelar", "Cerrar" ...): each button in its
// place, with its modal result and the key it answers, Enter for the default button and Escape
// for the cancel one. Buttons come in tab order from the first place on; a TBitBtn gets the
// standard picture of its role.

#include "platform/ui/TButton.h"

#include <QString>

class TButtonRow {
public:
    /// The first button goes at (`left`, `top`) of `parent`, each next one `gap` after the last,
    /// to the right (downwards when `vertical`); buttons are `width` x `height` and owned by `owner`.
    TButtonRow(TComponent* owner, TWinControl* parent, int left, int top, int width, int height, int gap = 6,
               bool vertical = false);

    /// The button that accepts: Enter presses it. With mrNone its OnClick decides how the dialog ends.
    template <class B = TButton>
    B* Ok(const QString& name, const QString& caption = QStringLiteral("&Aceptar"), int modalResult = mrOk) {
        return Place(new B(FOwner), name, caption, modalResult, Role::Ok);
    }
    /// The button that leaves without changing anything: Escape presses it.
    template <class B = TButton>
    B* Cancel(const QString& name, const QString& caption = QStringLiteral("&Cancelar"),
              int modalResult = mrCancel) {
        return Place(new B(FOwner), name, caption, modalResult, Role::Cancel);
    }
    /// The one way out of a dialog that only shows something: Enter and Escape both press it.
    template <class B = TButton>
    B* Close(const QString& name, const QString& caption = QStringLiteral("&Cerrar"), int modalResult = mrOk) {
        return Place(new B(FOwner), name, caption, modalResult, Role::Close);
    }
    /// Any other button of the row (an action of its own): no key.
    template <class B = TButton> B* Other(const QString& name, const QString& caption, int modalResult = mrNone) {
        return Place(new B(FOwner), name, caption, modalResult, Role::Other);
    }

    /// The buttons placed from now on are `width` wide.
    TButtonRow& Width(int width);
    /// Leaves `pixels` more than the gap before the next button.
    TButtonRow& Skip(int pixels);

private:
    enum class Role { Ok, Cancel, Close, Other };
    template <class B> B* Place(B* button, const QString& name, const QString& caption, int modalResult, Role role) {
        Arrange(button, name, caption, modalResult, role);
        return button;
    }
    void Arrange(TButton* button, const QString& name, const QString& caption, int modalResult, Role role);

    TComponent* FOwner;
    TWinControl* FParent;
    int FLeft;
    int FTop;
    int FWidth;
    int FHeight;
    int FGap;
    bool FVertical;
};
