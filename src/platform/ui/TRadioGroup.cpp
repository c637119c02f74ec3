/*
 * Builds one QRadioButton per item and keeps FItemIndex in step with the checked one. A change to
 * the items rebuilds all buttons, a user's click arrives through toggled, and SetItemIndex() sets
 * the check from code. FUpdating marks changes made by the code itself, so that the toggled
 * handler ignores them.
 */
#include "platform/ui/TRadioGroup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner) {
    FItems.OnChange = [this] { RebuildButtons(); };
}

void TRadioGroup::RebuildButtons() {
    qDeleteAll(FButtons);
    FButtons.clear();
    for (int i = 0; i < FItems.Count(); ++i) {
        auto* button = new QRadioButton(FItems[i], GroupBox());
        QObject::connect(button, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || FUpdating || i == FItemIndex) return;
            FItemIndex = i;
            SafeCall([this] { Click(); });
        });
        button->show();
        FButtons << button;
    }
    // The index is kept by position: with item 2 checked and three items cut to two, it becomes
    // -1. No Click() runs here.
    if (FItemIndex >= FItems.Count()) FItemIndex = -1;
    if (FItemIndex >= 0) {
        FUpdating = true;
        FButtons[FItemIndex]->setChecked(true);
        FUpdating = false;
    }
    ArrangeButtons();
}

// Fill the items first: while the list is empty, any index ends up as -1.
void TRadioGroup::SetItemIndex(int value) {
    // As on the host: below -1 means none, past the end the last item.
    value = qBound(-1, value, FItems.Count() - 1);
    if (value == FItemIndex) return;
    FItemIndex = value;
    FUpdating = true;
    if (value >= 0) {
        FButtons[value]->setChecked(true);
    } else {
        for (QRadioButton* b : FButtons) {
            // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity
            // is lifted for the moment.
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
    FUpdating = false;
    Click();
}

void TRadioGroup::SetColumns(int value) {
    FColumns = qBound(1, value, 16);
    ArrangeButtons();
}

void TRadioGroup::Resized() {
    ArrangeButtons();
    TGroupBox::Resized();
}

void TRadioGroup::ArrangeButtons() {
    if (FButtons.isEmpty()) return;
    const QRect area = AlignRect().adjusted(6, 0, -2, -2);
    // Rounds up: 5 buttons in 2 columns give (5 + 2 - 1) / 2 = 3 rows, filled column by column, so
    // button 3 starts the second column.
    const int rows = (int(FButtons.size()) + FColumns - 1) / FColumns;
    const int columnWidth = area.width() / FColumns;
    const int rowHeight = qMax(1, area.height() / qMax(1, rows));
    for (int i = 0; i < FButtons.size(); ++i) {
        const int column = i / rows, row = i % rows;
        const int h = FButtons[i]->sizeHint().height();
        FButtons[i]->setGeometry(area.left() + column * columnWidth,
                                 area.top() + row * rowHeight + (rowHeight - h) / 2, columnWidth, h);
    }
}
