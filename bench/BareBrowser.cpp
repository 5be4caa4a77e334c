// The baseline of the start-up benchmark: a bare Qt WebEngine window showing
// one address, at the size the till host's window starts with.

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    view.resize(517, 439);
    view.setUrl(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
