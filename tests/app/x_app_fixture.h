// The editor under a real X server with a window manager (x_session.h): the
// application fixture, started without the splash, with helpers to make
// documents and to wait for the window manager's view of the windows.
#pragma once

#include <QPoint>

#include "app_fixture.h"
#include "x_session.h"

class CPelmarkView;
class QPushButton;
class QWidget;

namespace apptest {

class XAppTest : public AppTest {
protected:
    void SetUp() override;
    // Starts the editor (no splash: "-e") and waits until its main window is
    // shown and active.
    void StartEditor();
    // File New of a w x h 256-colour image; its view.
    CPelmarkView* NewImage(int width = 16, int height = 16);
    // Brings `window` to the front and waits until it is the active window.
    bool Activate(QWidget* window);
    // A real click of the left button at `global` screen coordinates; the
    // caller waits for what it should do.
    static bool ClickAt(const QPoint& global);
    // Whether the window manager stacks `top` above `below`.
    static bool StackedAbove(QWidget* top, QWidget* below);
    // The colour bar's 设定, which opens the palette editor, ready for a
    // click: the bar shown and placed, the guide palette (which starts at
    // the same place) hidden and its frame gone (the window manager takes it
    // down after the palette went, and a click on it meanwhile is lost).
    // Null, with a test failure, when it cannot be had.
    QPushButton* PaletteEditorButton();
};

}  // namespace apptest
