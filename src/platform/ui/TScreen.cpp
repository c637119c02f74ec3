/*
 * Holds the program-wide cursor, the table of loaded cursors and the list of forms, and reads
 * screen sizes from Qt. CursorToQCursor turns a cursor number into a Qt cursor, looking numbers
 * above zero up in the table. SetCursor applies the result as Qt's override cursor, and
 * TScreenCursor does so for one scope. The state sits in the one TScreen that TheScreen makes on
 * first use.
 */
#include "platform/ui/TScreen.h"

#include "platform/ui/TControl.h"

#include <QGuiApplication>
#include <QScreen>

// The object is not destroyed at exit, so destructors of static objects can still reach it.
TScreen* TheScreen() {
    static TScreen* screen = new TScreen();
    return screen;
}

// Shares the numbers with TScreen::Cursors by sign: above zero the table answers, the rest end in
// the switch. Each hands over only the other's half, so the mutual calls cannot loop.
QCursor CursorToQCursor(TCursor cursor) {
    if (cursor > 0) return TheScreen()->Cursors(cursor);
    switch (cursor) {
    case crNone:
        return QCursor(Qt::BlankCursor);
    case crCross:
        return QCursor(Qt::CrossCursor);
    case crIBeam:
        return QCursor(Qt::IBeamCursor);
    case crSizeNESW:
        return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS:
    case crVSplit:
        return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE:
        return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE:
    case crHSplit:
        return QCursor(Qt::SizeHorCursor);
    case crUpArrow:
        return QCursor(Qt::UpArrowCursor);
    case crHourGlass:
        return QCursor(Qt::WaitCursor);
    case crDrag:
        return QCursor(Qt::DragMoveCursor);
    case crNoDrop:
    case crNo:
        return QCursor(Qt::ForbiddenCursor);
    case crAppStart:
        return QCursor(Qt::BusyCursor);
    case crHelp:
        return QCursor(Qt::WhatsThisCursor);
    case crHandPoint:
        return QCursor(Qt::PointingHandCursor);
    case crSizeAll:
        return QCursor(Qt::SizeAllCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

// Keeps a single entry on Qt's override stack, tracked by FOverriding. Going crHourGlass, crCross,
// crDefault pushes, replaces, then pops; a second push would leave a cursor behind after the one
// restore.
void TScreen::SetCursor(TCursor value) {
    if (value == FCursor) return;
    FCursor = value;
    EnsureGuiApplication();
    if (value == crDefault) {
        if (FOverriding) QGuiApplication::restoreOverrideCursor();
        FOverriding = false;
    } else if (FOverriding) {
        QGuiApplication::changeOverrideCursor(CursorToQCursor(value));
    } else {
        QGuiApplication::setOverrideCursor(CursorToQCursor(value));
        FOverriding = true;
    }
}

QCursor TScreen::Cursors(TCursor index) const {
    if (index <= 0) return CursorToQCursor(index);
    // A number without a registered cursor gives the arrow.
    return FCursors.value(index, QCursor(Qt::ArrowCursor));
}

void TScreen::SetCursors(TCursor index, const QCursor& cursor) {
    FCursors.insert(index, cursor);
}

// Clearing the active form keeps ActiveForm() from returning a form that is gone; no successor is
// picked.
void TScreen::RemoveForm(TCustomForm* form) {
    FForms.removeOne(form);
    if (FActiveForm == form) FActiveForm = nullptr;
}

int TScreen::Width() const {
    EnsureGuiApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    EnsureGuiApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

int TScreen::WorkAreaWidth() const {
    EnsureGuiApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().width() : 0;
}

int TScreen::WorkAreaHeight() const {
    EnsureGuiApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().height() : 0;
}

TScreenCursor::TScreenCursor(TCursor cursor) : FPrevious(Screen->Cursor()) {
    Screen->SetCursor(cursor);
}

// Guards nest: an inner one that found the hourglass sets it again, and only the outer one returns
// to the first cursor.
TScreenCursor::~TScreenCursor() {
    Screen->SetCursor(FPrevious);
}
