/*
 * Lists a page's texts in reading order by sorting pointers to its text objects, so the page
 * itself keeps its drawing order.
 */
#include "platform/report/TfrxPreparedPages.h"

#include <QStringList>
#include <algorithm>

QStringList TfrxPreparedPages::Texts(int index) const {
    QList<const TfrxPreparedObject*> texts;
    for (const auto& o : Page(index).Objects)
        if (o.Kind == TfrxPreparedObject::pkText) texts.append(&o);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const TfrxPreparedObject* a, const TfrxPreparedObject* b) {
                         // Tops are compared exactly: a text at top 10 precedes one at 10.5 even
                         // if it lies further right.
                         if (a->Rect.top() != b->Rect.top()) return a->Rect.top() < b->Rect.top();
                         return a->Rect.left() < b->Rect.left();
                     });
    QStringList result;
    for (const auto* o : texts)
        result.append(o->Text);
    return result;
}
