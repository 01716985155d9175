// A look at the mouse through the window system, ahead of the events the
// program has still to handle: whether a button is down, and when every
// input event the window system sent until then has reached the program.
#pragma once

#include <cstdint>

#include <QAbstractNativeEventFilter>

class QWidget;

class PointerCheck : public QAbstractNativeEventFilter {
public:
    PointerCheck();
    ~PointerCheck() override;
    PointerCheck(const PointerCheck&) = delete;
    PointerCheck& operator=(const PointerCheck&) = delete;

    // Asks the X server whether a mouse button is down (a click whose press
    // the window manager still holds shows here already) and sends a mark
    // through it to `window`, behind everything the server has sent the
    // program so far. Where the window system cannot be asked (the
    // offscreen platform) no button is down and the mark is back at once.
    void Ask(QWidget* window);
    // The answer of the last Ask.
    bool ButtonDown() const { return buttonDown_; }
    // Whether the mark of the last Ask has come back: the events sent
    // before it are with the program, and handled once it is idle again.
    bool Answered() const { return answered_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    uint32_t markAtom_ = 0;
    uint32_t mark_ = 0;  // the number of the last mark sent
    bool buttonDown_ = false;
    bool answered_ = true;
};
