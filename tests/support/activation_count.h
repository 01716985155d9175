// Counts the activations a window receives.
#pragma once

#include <QEvent>
#include <QObject>

namespace kvtest {

class ActivationCount : public QObject {
public:
    explicit ActivationCount(QObject* window) { window->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) ++count;
        return false;
    }
};

}  // namespace kvtest
