/*
 * Builds the small modal dialog that asks for a template name and keeps it open until a non-blank
 * name is given. isSafeName separately screens a name before it is used as a file name.
 */
#include "report/designer/TemplateNameDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace report {

TemplateNameDialog::TemplateNameDialog(QWidget* parent) : QDialog(parent)
{
    // The dialog, its line edit and its buttons carry object names so they can be looked up with
    // findChild.
    setObjectName(QStringLiteral("templateNameDialog"));
    setWindowTitle(tr("请输入"));
    setFixedSize(291, 116);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("请为模板设置一个名称"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("模板名称："), this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("templateName"));
    row->addWidget(name_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects as well
}

// The text is trimmed, so a name of only spaces counts as empty and accept() refuses it.
QString TemplateNameDialog::name() const { return name_->text().trimmed(); }

void TemplateNameDialog::accept()
{
    if (!name().isEmpty())
        QDialog::accept();
}

QString TemplateNameDialog::ask(QWidget* parent)
{
    TemplateNameDialog dialog(parent);
    // A dialog closed any other way returns an empty string, the same as cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.name() : QString();
}

bool TemplateNameDialog::isSafeName(const QString& name)
{
    // Any "..", even inside a name like a..b, is refused, as is "." on its own.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

}  // namespace report
