// While a modal dialog runs, a window it blocks does not keep the
// activation: the dialog takes it back.
//
// A window manager may activate the owner of a dialog as the dialog appears
// (it did so after a click into a floating tool window had opened the
// dialog); the keys would then go to a window that takes none, and the user
// would have to click the dialog first. A window the dialog does not block
// (one it lends, whose transient parent is the dialog) keeps what it is
// given: the user clicked it to type there.
#pragma once

#include <QObject>

namespace framework {

class ModalActivation : public QObject {
public:
    // Watches the application's events while it lives.
    ModalActivation();
    ~ModalActivation() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace framework
