/*
 * Shows a caption in a QLabel and keeps the control's size in step with it. Changes of text, font
 * or wrapping end in AdjustBounds(), which measures what the QLabel holds, so the widget must be
 * updated before that call. Alignment and Layout are merged into one Qt value by ApplyAlignment().
 */
#include "platform/ui/TLabel.h"

#include "platform/ui/TWinControl.h"

#include <QLabel>

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, NewWidget<QLabel>()) {
    // Captions that look like markup must appear as typed.
    Label()->setTextFormat(Qt::PlainText);
    SetParentColor(true);
    ApplyAlignment();
    SetBounds(0, 0, 65, 13);
    AdjustBounds();
}

QLabel* TLabel::Label() const {
    return static_cast<QLabel*>(Widget());
}

// Without a focus control, "Save && &Exit" becomes "Save & Exit": the doubled sign is parked as
// \x01 while the single ones are removed, then put back.
void TLabel::TextChanged() {
    // The host shows '&' as the underline of the next letter; Qt does so only with a buddy.
    Label()->setText(FFocusControl ? FText
                                   : QString(FText)
                                         .replace(QLatin1String("&&"), QLatin1String("\x01"))
                                         .remove(QLatin1Char('&'))
                                         .replace(QLatin1Char('\x01'), QLatin1Char('&')));
    AdjustBounds();
}

void TLabel::FontChanged() {
    TControl::FontChanged();
    AdjustBounds();
}

void TLabel::ColorChanged() {
    TControl::ColorChanged();
    // Must follow the inherited call, so that its result cannot turn the background fill on again.
    if (FTransparent) Widget()->setAutoFillBackground(false);
}

void TLabel::SetAutoSize(bool value) {
    FAutoSize = value;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool value) {
    FWordWrap = value;
    Label()->setWordWrap(value);
    AdjustBounds();
}

void TLabel::SetTransparent(bool value) {
    FTransparent = value;
    ColorChanged();
}

void TLabel::SetAlignment(int value) {
    FAlignment = value;
    ApplyAlignment();
}

void TLabel::SetLayout(int value) {
    FLayout = value;
    ApplyAlignment();
}

void TLabel::ApplyAlignment() {
    Qt::Alignment a = FAlignment == taRightJustify ? Qt::AlignRight
                      : FAlignment == taCenter     ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
    a |= FLayout == tlCenter ? Qt::AlignVCenter : FLayout == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    Label()->setAlignment(a);
}

void TLabel::SetFocusControl(TWinControl* control) {
    if (FFocusControl) RemoveFreeNotification(FFocusControl);
    FFocusControl = control;
    if (control) FreeNotification(control);
    Label()->setBuddy(control ? control->Widget() : nullptr);
    // The text depends on whether a focus control is set, so it has to be built again.
    TextChanged();
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    TControl::Notification(component, operation);
    // The control is being destroyed; keeping the pointer would leave it dangling.
    if (operation == TOperation::opRemove && component == FFocusControl) {
        FFocusControl = nullptr;
        Label()->setBuddy(nullptr);
    }
}

void TLabel::AdjustBounds() {
    if (!FAutoSize || IsLoading()) return;
    const QFontMetrics metrics(Label()->font());
    const QString text = Label()->text();
    if (FWordWrap) {
        // Wrapping keeps the width and fits only the height; the tall rectangle just leaves room
        // for the lines. Empty text still gets one line.
        const QRect r = metrics.boundingRect(QRect(0, 0, qMax(1, Width()), 100000), Qt::TextWordWrap, text);
        SetBounds(Left(), Top(), Width(), qMax(metrics.height(), r.height()));
    } else {
        int width = 0;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& line : lines)
            width = qMax(width, metrics.horizontalAdvance(line));
        SetBounds(Left(), Top(), qMax(1, width + 1), metrics.height() * int(lines.size()));
    }
}
