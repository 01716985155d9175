// Keeps a floating tool window above the main window that owns it.
#pragma once

class QWidget;

// Makes `palette` (about to be shown) transient for the window of `owner`
// once that window exists. A tool window without it counts as a window of
// the whole program, and the window manager lets the main window cover it
// whenever the user clicks into the main window.
void KeepAboveOwner(QWidget* palette, QWidget* owner);
