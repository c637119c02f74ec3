/*
 * Declares the calendar control; the date is kept by the widget, not in a field here.
 */
#pragma once
// A month calendar; Date is the chosen day.

#include "platform/ui/TWinControl.h"

#include <QDate>

class QCalendarWidget;

class TMonthCalendar : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QDate Date READ Date WRITE SetDate)

public:
    explicit TMonthCalendar(TComponent* AOwner = nullptr);

    QDate Date() const;
    void SetDate(const QDate& value);
    QCalendarWidget* Calendar() const;

protected:
    // Click already comes from the calendar's clicked signal.
    bool ClickOnMouseUp() const override { return false; }
};
