#pragma once
// Qt's own dialogs (message boxes, file and colour choosers, print dialogs) in
// Chinese like the rest of the till. The report windows' texts are Chinese in
// the source already.

class QCoreApplication;

namespace report {

// Loads Qt's zh_CN translation into the application; false when the
// translation files are not installed (texts stay English).
bool installQtChineseTranslation(QCoreApplication& app);

}  // namespace report
