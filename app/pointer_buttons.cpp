/*
 * Asks the X server whether any of mouse buttons 1 to 5 is held, querying the pointer on the first
 * screen's root window; without an X connection or a screen the answer is false.
 */
#include "app/pointer_buttons.h"

#include <cstdlib>
#include <memory>

#include <QGuiApplication>

#include <xcb/xcb.h>

bool PointerButtonDown() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return false;
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr), &std::free);
    constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                  XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    // A failed query gives a null reply, which counts as no button down.
    return reply && (reply->mask & kButtons) != 0;
}
