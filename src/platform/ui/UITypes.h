/*
 * Gives controls, forms and dialogs a common vocabulary of plain integers and std::function
 * callbacks. Flag enums hold single bits and are combined in integer aliases such as TAnchors and
 * TShiftState, since OR-ing unscoped enumerators yields an integer; other enums name one choice.
 * Event handlers receive the sender first, and values they may change, such as a key or a close
 * action, come by reference. The message-dialog part hangs together through TMsgDlgBtn, whose
 * values serve both as bit positions in TMsgDlgButtons and as indexes in ModalResultOf.
 */
#pragma once
// The enumerations, constants and event types shared by the controls, forms and dialogs.

#include <QChar>
#include <functional>
#include <initializer_list>

// A forward declaration is enough, because the event types use the class through a pointer.
class TComponent;

using TColor = int;
using TCursor = int;
using Word = unsigned short;

// How a grid cell is drawn: selected, focused, fixed (both the string grid and the data grid).
enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
using TGridDrawState = int;

// Colours are 0x00BBGGRR; system colours are 0x80000000 | index into the system palette.
constexpr TColor clBlack = 0x000000;
// Red sits in the low byte, so 0x000080 is a dark red, while clNavy below has its 0x80 in the blue
// byte.
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
// Red A6, green CA, blue F0; in RRGGBB notation the same colour is A6CAF0, so such values must be
// swapped before they are used here.
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// The top bit makes the int negative, so system colours can be told from the other colours here by
// sign. clWindow is 0x80000005, which reads as -2147483643 in decimal.
constexpr TColor clSystemColor = TColor(0x80000000);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
// Index 25 has no constant here; the numbering jumps from 24 to 26.
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;
// clNone and clDefault are markers, with bits set above the 24 colour bits and the system bit
// clear. Compare against them before splitting a value into channels: the low three bytes of
// clNone would read as white and those of clDefault as black.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// Cursors: the built-in ones are negative; resources loaded by the program take positive numbers.
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
// The numbering has gaps: -5, -16 and -17 have no name here, so the count of names does not give
// the range.
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// TWinControl::AlignControls places children for the five values from alTop to alClient; alNone
// and alCustom take no share of the area there.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// akLeft | akTop is 3, the combination for which AlignControls leaves a child's anchors unapplied;
// akLeft | akRight is 5.
enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = int;
// Centre is 2 here but 1 in TTextLayout, so the two enums cannot be cast into each other.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Modifier keys and mouse buttons share one mask: Ctrl with the left button is 0x4 | 0x8 = 0xC.
enum TShiftStateFlag : unsigned {
    ssShift = 0x1,
    ssAlt = 0x2,
    ssCtrl = 0x4,
    ssLeft = 0x8,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40
};
using TShiftState = unsigned;
// These are plain numbers 0 to 2, not bits; ssLeft, ssRight and ssMiddle are the mask forms.
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Virtual key codes of the host platform.
constexpr Word VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
               VK_PAUSE = 19, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35,
               VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45,
               VK_DELETE = 46, VK_F1 = 112, VK_F2 = 113, VK_F3 = 114, VK_F4 = 115, VK_F5 = 116, VK_F6 = 117,
               VK_F7 = 118, VK_F8 = 119, VK_F9 = 120, VK_F10 = 121, VK_F11 = 122, VK_F12 = 123;

// Modal results; 1..7 are the same numbers as the message-box ID results.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11;
using TModalResult = int;

constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
// Buttons, icon, default button and modality each use their own hex digit, so MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124. Within a digit the values are numbers, not flags:
// MB_ICONWARNING (0x30) contains the bits of both 0x10 and 0x20, so mask the digit with 0xF0 and
// compare.
constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
              MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
              MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
              MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100,
              MB_DEFBUTTON3 = 0x200, MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// The order matters: inserting or moving a name shifts the bits of TMsgDlgButtons and must be
// matched in the table of ModalResultOf.
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

/// A set of message-dialog buttons: MessageDlg(..., {mbYes, mbNo}, 0).
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    // Not explicit, so a braced list converts at the call. A repeated button sets the same bit
    // again and changes nothing.
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn b : buttons)
            FBits |= 1u << b;
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return FBits & (1u << b); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr unsigned Bits() const { return FBits; }

private:
    unsigned FBits = 0;
};
// Bits 0, 1 and 3 are set, so Bits() gives 0xB.
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

/// The modal result each message-dialog button gives.
constexpr int ModalResultOf(TMsgDlgBtn b) {
    // Indexed by the enum value, in declaration order: mbOK is 2 and gives mrOk. mbHelp, at index
    // 10, gives mrNone, so it stands for no result. There is no range check, so the argument must
    // be a declared button.
    constexpr int results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                               mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone,  mrClose};
    return results[b];
}

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = int;
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// ssBoth is 3, which equals ssHorizontal | ssVertical.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
// The order differs from Qt::CheckState, where 1 is partially checked and 2 is checked, so convert
// by name rather than by cast.
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
// No font style is plain 0; fsNormal shares the prefix but belongs to TFormStyle.
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;

using TNotifyEvent = std::function<void(TComponent* Sender)>;
using TKeyEvent = std::function<void(TComponent* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TComponent* Sender, QChar& Key)>;
using TMouseEvent =
    std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TComponent* Sender, TShiftState Shift, int X, int Y)>;
using TCloseEvent = std::function<void(TComponent* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TComponent* Sender, bool& CanClose)>;
