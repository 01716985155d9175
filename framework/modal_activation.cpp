#include "framework/modal_activation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace framework {

ModalActivation::ModalActivation() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ModalActivation::~ModalActivation() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ModalActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::WindowActivate || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    QWidget* modal = QApplication::activeModalWidget();
    // Nothing to give back to, the dialog itself, or a popup (a list) open.
    if (!window->isWindow() || !modal || window == modal || QApplication::activePopupWidget())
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
