#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Runs `act` on the modal window of type W as soon as it is open; the window must be closed
// by `act`, or the test would wait for it. Another modal window is a failure and is closed.
template <typename W> void whenOpen(std::function<void(W&)> act) {
    QTimer::singleShot(0, [act] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "no modal " << W::staticMetaObject.className();
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        act(*window);
    });
}
