#pragma once
// Names a new template when an untitled report is saved.

#include <QDialog>
#include <optional>

class QLineEdit;

class TemplateNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit TemplateNameDialog(QWidget* parent = nullptr);

    // Shows the dialog; the name when one was confirmed.
    std::optional<QString> askName();
    QLineEdit* nameBox() const { return nameBox_; }

private:
    void confirm();

    QLineEdit* nameBox_;
};
