// While a modal dialog runs, a window it blocks does not keep the
// activation: a window manager may give it to the dialog's owner as the
// dialog appears, and the keys would then go to a window that takes none.
// A window the dialog lends (its transient parent is the dialog) keeps it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "activation_count.h"
#include "framework/modal_activation.h"

namespace {

TEST(ModalActivation, OnlyAWindowTheModalDialogBlocksGivesTheActivationBack) {
    framework::ModalActivation keep;  // as the application has it
    QWidget owner;
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, 10000));
    kvtest::ActivationCount ownerActivations(&owner);

    QDialog dialog(&owner);
    QWidget lent(&owner, Qt::Tool);  // the dialog lends it while it runs
    bool dialogFirst = false, ownerTookIt = false, dialogTookItBack = false, lentTookIt = false;
    QWidget* activeAfterLent = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        dialogFirst = QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 10000);
        const int before = ownerActivations.count;
        owner.activateWindow();  // what the window manager did
        ownerTookIt = QTest::qWaitFor([&] { return ownerActivations.count > before; }, 10000);
        dialogTookItBack = QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 10000);

        lent.show();
        lent.windowHandle()->setTransientParent(dialog.windowHandle());
        lent.activateWindow();  // the user clicked it
        lentTookIt = QTest::qWaitFor([&] { return QApplication::activeWindow() == &lent; }, 10000);
        // A hand-back would have been asked for while the activation was
        // handled: it has come once this marker, queued after it, has run
        // and the window system's answer has been read.
        bool marker = false;
        QMetaObject::invokeMethod(&lent, [&] { marker = true; }, Qt::QueuedConnection);
        QTest::qWaitFor([&] { return marker; }, 10000);
        QCoreApplication::processEvents();
        activeAfterLent = QApplication::activeWindow();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(dialogFirst);
    EXPECT_TRUE(ownerTookIt);
    EXPECT_TRUE(dialogTookItBack);
    EXPECT_TRUE(lentTookIt);
    EXPECT_EQ(activeAfterLent, &lent);

    // Without a modal dialog, any window keeps what it is given.
    owner.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, 10000));
}

}  // namespace
