#pragma once
// What a user sees of a window's layout: the controls shown that stick out of the area of the
// control holding them (cut off at its edge), whether the window fits on the screen, and whether a
// grid's columns fill it.

#include "platform/ui/TStringGrid.h"
#include "platform/ui/TWinControl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace layout_look {

/// "Name (x, y, w × h) in Parent (w × h)" for every control shown below `root` that does not lie
/// inside its parent's client area, one a line; empty when all lie inside.
inline std::string ControlsOutside(TWinControl* root) {
    QStringList outside;
    const std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
        const QRect area(0, 0, parent->ClientWidth(), parent->ClientHeight());
        for (TControl* c : parent->ControlList()) {
            if (!c->Showing()) continue;
            if (!area.contains(c->BoundsRect()))
                outside << QStringLiteral("%1 (%2, %3, %4 × %5) in %6 (%7 × %8)")
                               .arg(c->Name())
                               .arg(c->Left())
                               .arg(c->Top())
                               .arg(c->Width())
                               .arg(c->Height())
                               .arg(parent->Name())
                               .arg(area.width())
                               .arg(area.height());
            if (auto* w = qobject_cast<TWinControl*>(c)) walk(w);
        }
    };
    walk(root);
    return outside.join(QLatin1Char('\n')).toStdString();
}

/// The window lies on the screen's work area.
inline bool OnTheScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->availableGeometry().contains(window->geometry());
}

/// The grid's last column ends where its visible area does: the columns fill the grid.
inline ::testing::AssertionResult ColumnsFillTheGrid(TStringGrid* grid) {
    QTableWidget* table = grid->Table();
    QApplication::processEvents();
    const int last = grid->ColCount() - 1;
    const int right = table->columnViewportPosition(last) + table->columnWidth(last);
    if (right != table->viewport()->width())
        return ::testing::AssertionFailure() << grid->Name().toStdString() << ": columns end at " << right
                                             << ", the grid shows " << table->viewport()->width();
    return ::testing::AssertionSuccess();
}

} // namespace layout_look
