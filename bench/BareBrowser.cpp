// The baseline of the start-up benchmark: a bare Qt WebEngine window showing
// one address, at the size the demo page's self-check leaves the till host's
// window (its last "初始化" asks for 1100 x 760), so both draw the same area.

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    view.resize(1100, 760);
    view.setUrl(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
