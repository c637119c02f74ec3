/*
 * Answers questions of structure from the ownership tree alone: children are filtered out of the
 * owned components, and the report and page are found by walking up the owners.
 */
#include "platform/report/TfrxComponent.h"

#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"

TfrxComponent::TfrxComponent(TComponent* AOwner) : TComponent(AOwner) {}

void TfrxComponent::SetBounds(double left, double top, double width, double height) {
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
}

QList<TfrxComponent*> TfrxComponent::Objects() const {
    QList<TfrxComponent*> result;
    for (TComponent* c : Components())
        if (auto* rc = qobject_cast<TfrxComponent*>(c)) result.append(rc);
    return result;
}

TfrxReport* TfrxComponent::Report() const {
    for (TComponent* c = Owner(); c; c = c->Owner())
        if (auto* report = qobject_cast<TfrxReport*>(c)) return report;
    return nullptr;
}

TfrxReportPage* TfrxComponent::Page() const {
    // The walk starts at this component, so a page returns itself, whereas Report() starts at the
    // owner.
    for (const TComponent* c = this; c; c = c->Owner())
        if (auto* page = qobject_cast<TfrxReportPage*>(const_cast<TComponent*>(c))) return page;
    return nullptr;
}
