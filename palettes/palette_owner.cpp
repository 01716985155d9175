/*
 * Makes a palette's native window transient for the owner's top-level window, skipping null
 * widgets or missing handles.
 */
#include "palettes/palette_owner.h"

#include <QWidget>
#include <QWindow>

void KeepAboveOwner(QWidget* palette, QWidget* owner) {
    if (!palette || !owner || !palette->windowHandle()) return;
    if (QWindow* handle = owner->window()->windowHandle()) palette->windowHandle()->setTransientParent(handle);
}
