#pragma once
// The "请输入" dialog that names an untitled template before its first save.
// The designer's own save uses it, and so can a save command a host puts in
// its place.

#include <QDialog>

class QLineEdit;

namespace report {

class TemplateNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit TemplateNameDialog(QWidget* parent = nullptr);

    QString name() const;
    // Closes only with a name: Return or OK on an empty one does nothing.
    void accept() override;

    // Shows the dialog modally; the name typed, or empty when cancelled.
    static QString ask(QWidget* parent);
    // A name that stays a plain file name in the template folder: no path
    // separator, no "..", no drive, no control character.
    static bool isSafeName(const QString& name);

private:
    QLineEdit* name_ = nullptr;
};

}  // namespace report
