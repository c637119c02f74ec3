/*
 * Builds the modal dialog in which the user picks one of three location reports, and paints its
 * logo in code instead of loading a picture. The constructor creates the controls and selects the
 * first option. The caller shows the dialog and then reads the item index of the radio group, so
 * that index is the dialog's whole result.
 */
#include "module/location/UNmRMenu.h"

#include "platform/ui/Resources.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TBitmap.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TRadioGroup.h"

#include <QFont>
#include <QImage>
#include <QPainter>

TFrmMenu* FrmMenu = nullptr;

namespace {

/// The product's name set as a small logo, drawn once.
QImage LogoTesmar() {
    QImage image(96, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill the corners outside the rounded
    // rectangle would show them.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawRoundedRect(QRectF(1, 1, 94, 38), 6, 6);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(19);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 96, 40), Qt::AlignCenter, QStringLiteral("Tesmar"));
    return image;
}

} // namespace

TFrmMenu::TFrmMenu(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmMenu"));
    SetCaption(QStringLiteral("Reportes Ubicación Física"));
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetClientWidth(330);
    SetClientHeight(170);

    ImgTesmar = new TImage(this);
    ImgTesmar->SetName(QStringLiteral("ImgTesmar"));
    ImgTesmar->SetParent(this);
    ImgTesmar->SetBounds(8, 8, 96, 40);
    ImgTesmar->SetHint(QStringLiteral("Acerca de Tesmar"));
    ImgTesmar->SetShowHint(true);
    ImgTesmar->Picture()->Bitmap()->Assign(TBitmap(LogoTesmar()));

    RdoGrpOpciones = new TRadioGroup(this);
    RdoGrpOpciones->SetName(QStringLiteral("RdoGrpOpciones"));
    RdoGrpOpciones->SetParent(this);
    RdoGrpOpciones->SetCaption(QStringLiteral("Opciones de Reportes"));
    RdoGrpOpciones->SetBounds(112, 4, 210, 120);
    // The order must match the enum in the header, because the caller compares the item index with
    // those values. An option inserted in the middle shifts the ones after it.
    RdoGrpOpciones->SetItemList({QStringLiteral("Reporte Normal"),
                                 QStringLiteral("Reporte Ubicación Laboral"),
                                 QStringLiteral("Ocupación por Ubicación")});
    // Set after the items exist, so that accepting the dialog untouched yields the normal report.
    RdoGrpOpciones->SetItemIndex(kReporteNormal);

    TButtonRow buttons(this, this, 112, 134, 100, 28, 10);
    BtnAceptar = buttons.Ok<TBitBtn>(QStringLiteral("BtnAceptar"));
    BtnCancelar = buttons.Cancel<TBitBtn>(QStringLiteral("BtnCancelar"));
}

TFrmMenu::~TFrmMenu() {
    // The unit's reference never outlives the object, however it was freed.
    if (FrmMenu == this) FrmMenu = nullptr;
}
