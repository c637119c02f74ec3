#pragma once
// The screen: the global cursor, the cursor table, the forms and the active form.

#include "platform/ui/UITypes.h"

#include <QCursor>
#include <QHash>
#include <QList>

class TCustomForm;

/// The Qt cursor of a cursor number (built-in or registered in Screen's cursor table).
QCursor CursorToQCursor(TCursor cursor);

class TScreen {
public:
    TCursor Cursor() const { return FCursor; }
    /// Any cursor but crDefault overrides the cursor of every window until it is set back.
    void SetCursor(TCursor value);
    /// The cursor table: numbers above zero hold cursors the program loaded ("AYUDA" ...).
    QCursor Cursors(TCursor index) const;
    void SetCursors(TCursor index, const QCursor& cursor);
    bool HasCursor(TCursor index) const { return FCursors.contains(index); }

    int FormCount() const { return int(FForms.size()); }
    TCustomForm* Forms(int index) const { return FForms.at(index); }
    TCustomForm* ActiveForm() const { return FActiveForm; }
    int Width() const;
    int Height() const;
    /// The screen less the desktop's panels: the room windows have.
    int WorkAreaWidth() const;
    int WorkAreaHeight() const;

    void AddForm(TCustomForm* form) { FForms.append(form); }
    void RemoveForm(TCustomForm* form);
    void SetActiveForm(TCustomForm* form) { FActiveForm = form; }

private:
    TCursor FCursor = crDefault;
    bool FOverriding = false;
    QHash<int, QCursor> FCursors;
    QList<TCustomForm*> FForms;
    TCustomForm* FActiveForm = nullptr;
};

TScreen* TheScreen();

/// The screen's cursor for one scope: `cursor` (the hourglass unless told) while the guard lives,
/// then the cursor it found, however the scope ends.
class TScreenCursor {
public:
    explicit TScreenCursor(TCursor cursor = crHourGlass);
    ~TScreenCursor();
    TScreenCursor(const TScreenCursor&) = delete;
    TScreenCursor& operator=(const TScreenCursor&) = delete;

private:
    TCursor FPrevious;
};

struct TScreenAccess {
    TScreen* operator->() const { return TheScreen(); }
    operator TScreen*() const { return TheScreen(); }
};
inline constexpr TScreenAccess Screen{};
