/*
 * Wraps Qt's calendar widget as a control, with today chosen at the start. The widget holds the
 * chosen date itself, and its clicked and activated signals lead to Click and DblClick through
 * SafeCall.
 */
#include "platform/ui/TMonthCalendar.h"

#include <QCalendarWidget>

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QCalendarWidget>()) {
    QCalendarWidget* calendar = Calendar();
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setSelectedDate(QDate::currentDate());
    QObject::connect(calendar, &QCalendarWidget::clicked, this, [this] { SafeCall([this] { Click(); }); });
    // A double click or Enter on a day.
    QObject::connect(calendar, &QCalendarWidget::activated, this,
                     [this] { SafeCall([this] { DblClick(); }); });
    SetBounds(0, 0, 225, 160);
}

QCalendarWidget* TMonthCalendar::Calendar() const {
    return static_cast<QCalendarWidget*>(Widget());
}
QDate TMonthCalendar::Date() const {
    return Calendar()->selectedDate();
}
// Setting the date from code raises no clicked signal, so Click does not run.
void TMonthCalendar::SetDate(const QDate& value) {
    Calendar()->setSelectedDate(value);
}
