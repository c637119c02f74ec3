/*
 * Shows a small calendar window without a system border and turns the day picked in it into text.
 * The constructor builds the controls and hooks the events, FormCreate colours the calendar, and
 * FormShow rounds the corners and selects the starting day. GetDate drives the exchange: it leaves
 * the incoming text in a static string, then runs the window modally, and FormShow reads that
 * string as the window opens. The string is shared by all instances, so it must be set before each
 * showing.
 */
#include "module/controls/UDateInfo.h"

#include "platform/rtl/DateUtils.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TMonthCalendar.h"
#include "platform/ui/TSpeedButton.h"

#include <QCalendarWidget>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextCharFormat>

namespace {

/// The date handed to GetDate, until the window shows it.
QString& gStFechaInicial() {
    static QString value;
    return value;
}

const QString SUnknown = QStringLiteral("Unknown");

/// The window's background: a soft vertical shade with a thin frame.
QImage Background(int width, int height) {
    // A new QImage holds undefined pixels; the gradient fill over the whole rectangle is what
    // gives them a value.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient shade(0, 0, 0, height);
    shade.setColorAt(0, QColor(0xE8, 0xF1, 0xFA));
    shade.setColorAt(1, QColor(0xC9, 0xDC, 0xEE));
    p.fillRect(image.rect(), shade);
    p.fillRect(QRect(0, 0, width, 27), QColor(47, 124, 187));
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    // For a width of 220 the text area runs from 10 to 190, short of the close button that the
    // constructor puts at 194.
    p.drawText(QRect(10, 0, width - 40, 27), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Tesmar Calendario"));
    return image;
}

} // namespace

TTesmarDate::TTesmarDate(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsNone);
    SetCaption(QStringLiteral("Tesmar Calendario"));
    SetClientWidth(220);
    SetClientHeight(228);
    SetPosition(poScreenCenter);

    Image2 = new TImage(this);
    Image2->SetName(QStringLiteral("Image2"));
    Image2->SetParent(this);
    Image2->SetAlign(alClient);
    Image2->SetStretch(true);
    Image2->SetTransparent(true);
    // The picture is painted at exactly the client size. As the image stretches, a change to only
    // one of the two sizes would distort the painted title.
    Image2->Picture()->SetBitmap(TBitmap(Background(220, 228)));
    Image2->OnMouseDown = [this](TComponent* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image2MouseDown(s, b, sh, x, y);
    };

    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->SetName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetParent(this);
    SpeedButton1->SetFlat(true);
    SpeedButton1->SetCaption(QStringLiteral("X"));
    SpeedButton1->SetParentFont(false);
    SpeedButton1->Font()->SetName(QStringLiteral("Arial"));
    SpeedButton1->Font()->SetStyle(fsBold);
    SpeedButton1->Font()->SetColor(clWhite);
    SpeedButton1->SetBounds(194, 4, 17, 17);
    SpeedButton1->OnClick = [this](TComponent* s) { SpeedButton1Click(s); };

    MnthClndrTesmar = new TMonthCalendar(this);
    MnthClndrTesmar->SetName(QStringLiteral("MnthClndrTesmar"));
    MnthClndrTesmar->SetParent(this);
    MnthClndrTesmar->SetBounds(8, 31, 204, 158);
    MnthClndrTesmar->SetParentFont(false);
    MnthClndrTesmar->Font()->SetStyle(fsBold);
    MnthClndrTesmar->OnDblClick = [this](TComponent* s) { MnthClndrTesmarDblClick(s); };

    // No click handler is attached here: GetDate relies on this button ending the modal run with
    // mrOk.
    BtnAceptar = TButtonRow(this, this, 72, 195, 75, 25).Ok(QStringLiteral("BtnAceptar"));

    OnCreate = [this](TComponent* s) { FormCreate(s); };
    OnShow = [this](TComponent* s) { FormShow(s); };
}

// Qt wants corner radii while the arguments are full ellipse axes, hence the halving: 17 gives a
// radius of 8.5. The mask is computed from the current size, so it has to be set again after a
// resize.
void TTesmarDate::SetRoundRegion(int ellipseWidth, int ellipseHeight) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, Width(), Height()), ellipseWidth / 2.0, ellipseHeight / 2.0);
    Widget()->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TTesmarDate::FormCreate(TComponent*) {
    SetRoundRegion(Width() / 10, Height() / 10);
    // The calendar's colours: white month, the suite's blue title, silver days of other months.
    QCalendarWidget* calendar = MnthClndrTesmar->Calendar();
    // This is a copy; the new colours reach the calendar only through setPalette below.
    QPalette palette = calendar->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clWindow));
    palette.setColor(QPalette::Base, ColorToQColor(clWhite));
    palette.setColor(QPalette::Text, ColorToQColor(clWindowText));
    palette.setColor(QPalette::WindowText, ColorToQColor(clWindowText));
    palette.setColor(QPalette::Disabled, QPalette::Text, ColorToQColor(clSilver));
    calendar->setPalette(palette);
    // Read as a TColor (blue, green, red from the high byte down) this is red 47, green 124, blue
    // 187, the colour of the strip in Background; change both together.
    const QColor title = ColorToQColor(12287023);
    // The selectors depend on the object name Qt gives the calendar's navigation bar; a name that
    // does not match is ignored without an error.
    calendar->setStyleSheet(
        QStringLiteral("#qt_calendar_navigationbar { background-color: %1; }"
                       " #qt_calendar_navigationbar QToolButton { color: white; font-weight: bold; }"
                       " #qt_calendar_navigationbar QToolButton::menu-indicator { image: none; }")
            .arg(title.name()));
    QTextCharFormat header;
    header.setBackground(title.lighter(170));
    header.setForeground(ColorToQColor(clWindowText));
    // The day names fit their narrow columns in a lighter, smaller face.
    header.setFontWeight(QFont::Normal);
    header.setFontPointSize(7);
    calendar->setHeaderTextFormat(header);
    // QCalendarWidget paints weekends red by default; this gives them the colour of the other
    // days.
    QTextCharFormat weekend;
    weekend.setForeground(ColorToQColor(clWindowText));
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    MnthClndrTesmar->Font()->SetStyle(fsBold);
}

void TTesmarDate::FormShow(TComponent*) {
    SetRoundRegion(17, 17);
    QDate date;
    // Text that does not parse, such as an empty string or an earlier "Unknown" answer, selects
    // today.
    MnthClndrTesmar->SetDate(TryStrToDate(gStFechaInicial(), date, FormatSettings) ? date
                                                                                   : QDate::currentDate());
}

void TTesmarDate::MnthClndrTesmarDblClick(TComponent*) {
    BtnAceptar->Click();
}

void TTesmarDate::SpeedButton1Click(TComponent*) {
    SetModalResult(mrCancel);
}

void TTesmarDate::Image2MouseDown(TComponent*, TMouseButton, TShiftState, int, int) {}

void TTesmarDate::GetDate(QString& date, int capacity) {
    gStFechaInicial() = date.left(255);
    QString answer;
    if (ShowModal() == mrOk)
        answer = FormatDateTime(FormatSettings.ShortDateFormat, MnthClndrTesmar->Date());
    else
        answer = SUnknown;
    // The cut applies to "Unknown" too: a capacity of 4 answers "Unkn". The lower bound matters
    // because QString::left returns the whole string for a negative length.
    date = answer.left(qMax(0, capacity));
}
