/*
 * Asks for a template's name in a modal dialog of fixed size. askName runs it with exec() and
 * returns the line edit's text only when the dialog was accepted; confirm, wired to the default
 * button, accepts only when the name is not empty.
 */
#include "templates/TemplateNameDialog.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TemplateNameDialog::TemplateNameDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      nameBox_(new QLineEdit(this))
{
    setWindowTitle(QString::fromUtf8("请输入"));
    setFixedSize(291, 116);
    auto* heading = new QLabel(QString::fromUtf8("请为模板设置一个名称"), this);
    heading->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    ok->setObjectName(QStringLiteral("confirm"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(heading, 0, 0, 1, 3);
    layout->addWidget(new QLabel(QString::fromUtf8("模板名称："), this), 1, 0);
    layout->addWidget(nameBox_, 1, 1, 1, 2);
    layout->addWidget(ok, 2, 1);
    layout->addWidget(cancel, 2, 2);
    // The default button goes through confirm rather than accept, so pressing Return cannot get
    // past the empty-name check either.
    connect(ok, &QPushButton::clicked, this, &TemplateNameDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects as well
    // Centres the fixed-size dialog on the primary screen's usable area; with no primary screen it
    // stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TemplateNameDialog::confirm()
{
    if (!nameBox_->text().isEmpty())
        accept();  // an empty name keeps the dialog open
}

std::optional<QString> TemplateNameDialog::askName()
{
    // Cancel or closing the window gives no name, even when text was typed.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return nameBox_->text();
}
