#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace rzt::test {

// Presses button; when a modal window comes up, seen runs and the window is
// closed. Answers whether one came up.
inline bool pressButton(QPushButton *button, const std::function<void(QWidget *)> &seen = {})
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll.stop();
        opened = true;
        if (seen)
            seen(modal);
        modal->close();
    });
    poll.start();
    button->click();
    poll.stop();
    return opened;
}

} // namespace rzt::test
