#include "report/ReportLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace report {

bool installQtChineseTranslation(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // "qt_zh_CN" pulls in qtbase and the other module files it names.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace report
