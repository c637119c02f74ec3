/*
 * Lets a click turn into a date in a bound field. Click seeds the calendar window with the field's
 * text, or with FFecha when no source is linked, stores the answer in FFecha, then writes the
 * field. The inherited click comes last, so its handlers find the new date in place.
 */
#include "module/controls/ZsFecha.h"

#include "module/controls/ControlsResources.h"
#include "module/controls/UDateInfo.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Resources.h"

#include <memory>

namespace {
const QString SUnknown = QStringLiteral("Unknown");
}

TZsFecha::TZsFecha(TComponent* AOwner) : TSpeedButton(AOwner) {
    RegisterControlsBitmaps();
    Glyph()->LoadFromResourceName(QStringLiteral("Fecha"));
    SetNumGlyphs(2);
    SetFlat(true);
    SetBounds(Left(), Top(), 28, 28);
}

void TZsFecha::SetDataSource(TDataSource* value) {
    FDataLink.SetDataSource(value);
    if (value) value->FreeNotification(this);
}

void TZsFecha::Notification(TComponent* component, TOperation operation) {
    TSpeedButton::Notification(component, operation);
    // The link must be dropped here, since Click would otherwise follow a pointer to a destroyed
    // source.
    if (operation == TOperation::opRemove && component == FDataLink.DataSource())
        FDataLink.SetDataSource(nullptr);
}

void TZsFecha::Click() {
    if (FormatSettings.ShortDateFormat.trimmed().isEmpty())
        FormatSettings.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    TDataSource* source = FDataLink.DataSource();
    QString date = source ? source->DataSet()->FieldByName(DatField())->Text() : FFecha;
    date = date.left(255);
    // "Unknown" left in FFecha by an earlier cancel is no date to open on, so today stands in for
    // it.
    if (date.isEmpty() || date == SUnknown)
        date = FormatDateTime(FormatSettings.ShortDateFormat, QDate::currentDate());
    {
        // The window is freed also when GetDate raises.
        std::unique_ptr<TTesmarDate> window(new TTesmarDate(Owner()));
        window->GetDate(date, 255);
    }
    FFecha = date;
    if (source && date != SUnknown) {
        TDataSet* ds = source->DataSet();
        // With AutoEdit off, only a record being inserted takes the date; otherwise it stays in
        // FFecha alone.
        if (source->AutoEdit()) {
            ds->Edit();
            ds->FieldByName(DatField())->SetText(date);
        } else if (source->State() == dsInsert) {
            ds->Edit(); // leaves an inserting dataset inserting
            ds->FieldByName(DatField())->SetText(date);
        }
    }
    TSpeedButton::Click();
}
