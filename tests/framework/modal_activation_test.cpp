// While a modal dialog runs, a window it blocks does not keep the
// activation: a window manager may give it to the dialog's owner as the
// dialog appears, and the keys would then go to a window that takes none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "framework/modal_activation.h"

namespace {

// Counts the activations a window receives.
class ActivationCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) ++count;
        return false;
    }
};

TEST(ModalActivation, AWindowTheModalDialogBlocksGivesTheActivationBack) {
    framework::ModalActivation keep;  // as the application has it
    QWidget owner;
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, 10000));
    ActivationCount ownerActivations;
    owner.installEventFilter(&ownerActivations);

    QDialog dialog(&owner);
    bool dialogFirst = false, ownerTookIt = false, dialogTookItBack = false;
    QTimer::singleShot(0, &dialog, [&] {
        dialogFirst = QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 10000);
        const int before = ownerActivations.count;
        owner.activateWindow();  // what the window manager did
        ownerTookIt = QTest::qWaitFor([&] { return ownerActivations.count > before; }, 10000);
        dialogTookItBack = QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 10000);
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(dialogFirst);
    EXPECT_TRUE(ownerTookIt);
    EXPECT_TRUE(dialogTookItBack);

    // Without a modal dialog, any window keeps what it is given.
    owner.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, 10000));
}

}  // namespace
