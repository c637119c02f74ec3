#pragma once
// TTesmarDate: the borderless calendar window of the date button. GetDate shows it modally with
// a date text and answers the chosen date in the short date format, or "Unknown" when the window
// was closed in any other way than by accepting.

#include "platform/ui/TForm.h"

class TImage;
class TSpeedButton;
class TMonthCalendar;
class TButton;

class TTesmarDate : public TForm {
    Q_OBJECT

public:
    explicit TTesmarDate(TComponent* AOwner = nullptr);

    TImage* Image2 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TMonthCalendar* MnthClndrTesmar = nullptr;
    TButton* BtnAceptar = nullptr;

    /// `date` (at most 255 characters) is the date to show; on return it holds the answer, cut
    /// to `capacity` characters.
    void GetDate(QString& date, int capacity);

    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void MnthClndrTesmarDblClick(TComponent* Sender);
    void SpeedButton1Click(TComponent* Sender);
    void Image2MouseDown(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

private:
    /// The window's shape: a rectangle with rounded corners of that ellipse.
    void SetRoundRegion(int ellipseWidth, int ellipseHeight);
};
