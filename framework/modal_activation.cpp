#include "framework/modal_activation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace framework {

namespace {

// Set on a window while a modal dialog blocks it, as Qt says when it blocks
// and unblocks the window (it also does so when a transient parent changes).
constexpr char kBlocked[] = "kvBlockedByModal";

bool isBlocked(QWidget* window) {
    QWindow* handle = window->windowHandle();
    return handle && handle->property(kBlocked).toBool();
}

}  // namespace

ModalActivation::ModalActivation() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ModalActivation::~ModalActivation() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ModalActivation::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) {
        if (watched->isWindowType()) watched->setProperty(kBlocked, type == QEvent::WindowBlocked);
        return false;
    }
    if (type != QEvent::WindowActivate || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    QWidget* modal = QApplication::activeModalWidget();
    // Nothing to give back to, a window the dialog lets take input (itself,
    // one it lends), or a popup (a list) open.
    if (!window->isWindow() || !modal || !isBlocked(window) || QApplication::activePopupWidget())
        return false;
    // After the activation has been handled, and only while the dialog is
    // still the one that blocks.
    QMetaObject::invokeMethod(
        modal,
        [dialog = QPointer<QWidget>(modal)] {
            if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog &&
                QApplication::activeWindow() != dialog)
                dialog->activateWindow();
        },
        Qt::QueuedConnection);
    return false;
}

}  // namespace framework
