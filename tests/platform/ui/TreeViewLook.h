#pragma once
// What a user sees of a virtual tree's rows: whether a row shows its expand button, and a click
// on that button or a double click on the row, through the view's real mouse events.

#include "platform/ui/TVirtualStringTree.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QTest>
#include <QTreeView>

namespace tree_look {

/// The area left of the row's text where the view draws the expand button.
inline QRect ButtonArea(TVirtualStringTree* tree, PVirtualNode node) {
    QTreeView* view = tree->TreeView();
    QCoreApplication::processEvents();
    view->scrollTo(tree->IndexOf(node));
    const QRect text = view->visualRect(tree->IndexOf(node));
    return QRect(text.left() - view->indentation(), text.top(), view->indentation(), text.height());
}

/// True when the button area of the row holds a drawing: more than the colour behind it.
inline bool ButtonShown(TVirtualStringTree* tree, PVirtualNode node) {
    const QRect area = ButtonArea(tree, node);
    if (!area.isValid()) return false;
    const QImage image = tree->TreeView()->viewport()->grab().toImage();
    QHash<QRgb, int> colours;
    int total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = qMax(0, area.left()); x <= area.right(); ++x)
            if (image.rect().contains(x, y)) ++colours[image.pixel(x, y)], ++total;
    int background = 0;
    for (int count : colours)
        background = qMax(background, count);
    return total - background > 4;
}

inline void ClickButton(TVirtualStringTree* tree, PVirtualNode node) {
    QTest::mouseClick(tree->TreeView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      ButtonArea(tree, node).center());
    QCoreApplication::processEvents();
}

/// The middle of the row's text, scrolled into sight.
inline QPoint RowPoint(TVirtualStringTree* tree, PVirtualNode node) {
    QCoreApplication::processEvents();
    tree->TreeView()->scrollTo(tree->IndexOf(node));
    return tree->TreeView()->visualRect(tree->IndexOf(node)).center();
}

inline void ClickRow(TVirtualStringTree* tree, PVirtualNode node) {
    QTest::mouseClick(tree->TreeView()->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(tree, node));
    QCoreApplication::processEvents();
}

/// The first click focuses the row, the second is the double click.
inline void DoubleClickRow(TVirtualStringTree* tree, PVirtualNode node) {
    const QPoint at = RowPoint(tree, node);
    QTest::mouseClick(tree->TreeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->TreeView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

/// The rows the view shows, top to bottom, as their texts.
inline QStringList RowsShown(TVirtualStringTree* tree) {
    QTreeView* view = tree->TreeView();
    QCoreApplication::processEvents();
    QStringList rows;
    for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i))
        rows << i.data().toString();
    return rows;
}

} // namespace tree_look
