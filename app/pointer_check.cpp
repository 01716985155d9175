/*
 * Asks whether a press may still be on its way to a window. Ask records the server's button state
 * and sends the window a numbered client message. The native event filter, installed for the
 * object's lifetime, marks the question answered once that message comes back through the event
 * queue, behind any events queued before it.
 */
#include "app/pointer_check.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

PointerCheck::PointerCheck() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

PointerCheck::~PointerCheck() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

void PointerCheck::Ask(QWidget* window) {
    // When the question cannot be sent (no X connection, no window, no atom or screen), it stays
    // answered with no button down, so callers never wait.
    buttonDown_ = false;
    answered_ = true;
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window) return;
    // The atom is interned on the first question and reused after that.
    if (!markAtom_) {
        static const char kName[] = "_KAVOLT_POINTER_MARK";
        ReplyPtr<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr),
            &std::free);
        if (!atom) return;
        markAtom_ = atom->atom;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return;
    ReplyPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr), &std::free);
    constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                  XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    buttonDown_ = pointer && (pointer->mask & kButtons) != 0;
    // Sent with no event mask, the mark goes to the window's own program.
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = markAtom_;
    // Each question gets a new number, so a late mark from an earlier question cannot answer this
    // one.
    event.data.data32[0] = ++mark_;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    answered_ = false;
}

bool PointerCheck::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (answered_ || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit flags an event sent by a client, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (client->type != markAtom_ || client->data.data32[0] != mark_) return false;
    answered_ = true;
    // The mark is consumed here, so no widget receives it.
    return true;
}
