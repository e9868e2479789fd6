// The floor of the start-up: an empty Qt Widgets main window, shown, ended
// once it has been painted, as rzt0301 is with RZT_QUIT_WHEN_SHOWN=1.
//
//     rzt_empty_window

#include <QApplication>
#include <QEvent>
#include <QMainWindow>

namespace {

class QuitWhenPainted : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 700);
    QuitWhenPainted quit;
    window.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
}
