/*
 * Declares a bar whose range, position and step live in the class rather than in the Qt widget.
 * Every position change, stepping included, passes through SetPosition(), which limits it to the
 * range.
 */
#pragma once
// A progress bar; pbstMarquee shows activity without a position.

#include "platform/ui/TWinControl.h"

class QProgressBar;

enum TProgressBarStyle { pbstNormal, pbstMarquee };

class TProgressBar : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int Step READ Step WRITE SetStep)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)

public:
    explicit TProgressBar(TComponent* AOwner = nullptr);

    int Min() const { return FMin; }
    void SetMin(int value);
    int Max() const { return FMax; }
    void SetMax(int value);
    int Position() const { return FPosition; }
    /// Kept within Min..Max.
    void SetPosition(int value);
    int Step() const { return FStep; }
    void SetStep(int value) { FStep = value; }
    // Stops at the ends of the range: from 95 with a step of 10 and Max 100, the position becomes
    // 100.
    void StepIt() { SetPosition(FPosition + FStep); }
    // A negative delta moves back, down to Min.
    void StepBy(int delta) { SetPosition(FPosition + delta); }
    int Style() const { return FStyle; }
    void SetStyle(int value);

    QProgressBar* Bar() const;

private:
    void Apply();

    int FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
    int FStyle = pbstNormal;
};
