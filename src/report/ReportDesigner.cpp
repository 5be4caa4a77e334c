/*
 * A modal dialog that edits the report's template in place. A tree lists each band with its
 * objects; choosing an object fills the text and millimetre boxes, and Apply writes them back to
 * the object found by that name and marks the template modified. The File menu and closing the
 * dialog both go through offerToSave, which may save through the host's saveTemplate hook or to
 * the template file. ReportError failures from opening and saving the file are shown in a message
 * box, not thrown out of the dialog.
 */
#include "report/ReportDesigner.h"

#include "report/Report.h"
#include "report/ReportError.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// Values have two decimals, limited to -1000 through 1000.
QDoubleSpinBox* millimetreBox(QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(-1000, 1000);
    box->setDecimals(2);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

}  // namespace

ReportDesigner::ReportDesigner(Report& report, QWidget* parent) : QDialog(parent), report_(report)
{
    setWindowTitle(tr("Report designer"));
    setModal(true);
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    QMenu* file = menuBar_->addMenu(tr("&File"));
    file->addAction(tr("&New"), this, [this] {
        if (!offerToSave())
            return;
        report_.newTemplate();
        reloadObjects();
    });
    file->addAction(tr("&Open..."), this, [this] {
        if (!offerToSave())
            return;
        const QString path = QFileDialog::getOpenFileName(this, tr("Open"), report_.context().templateFolder,
                                                          tr("Report templates (*.rmf)"));
        if (!path.isEmpty())
            openFile(path);
    });
    file->addAction(tr("&Save"), QKeySequence::Save, this, &ReportDesigner::save);
    file->addAction(tr("Save &as..."), this, &ReportDesigner::saveAs);
    file->addSeparator();
    file->addAction(tr("&Close"), this, &QDialog::accept);

    auto* splitter = new QSplitter(this);
    objects_ = new QTreeWidget(splitter);
    objects_->setHeaderLabels({tr("Band / object"), tr("Kind")});
    auto* editor = new QWidget(splitter);
    auto* form = new QFormLayout(editor);
    text_ = new QPlainTextEdit(editor);
    x_ = millimetreBox(editor);
    y_ = millimetreBox(editor);
    width_ = millimetreBox(editor);
    height_ = millimetreBox(editor);
    form->addRow(tr("Text"), text_);
    form->addRow(tr("Left"), x_);
    form->addRow(tr("Top"), y_);
    form->addRow(tr("Width"), width_);
    form->addRow(tr("Height"), height_);
    auto* apply = new QPushButton(tr("Apply"), editor);
    form->addRow(apply);
    functions_ = new QListWidget(splitter);
    for (const UserFunctionInfo& f : report_.userFunctions()) {
        // The part of the description before the first "|" is shown, and everything after it
        // becomes the tooltip. "Sum(a,b)|Adds two numbers" in category "Math" lists as "Math:
        // Sum(a,b)" with tooltip "Adds two numbers".
        auto* item = new QListWidgetItem(f.category + QStringLiteral(": ") + f.description.section('|', 0, 0).trimmed(), functions_);
        item->setToolTip(f.description.section('|', 1));
    }
    layout->addWidget(splitter);

    connect(objects_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { selectObject(item); });
    connect(apply, &QPushButton::clicked, this, &ReportDesigner::applyEdits);
    // The host's menu hook runs after the built-in File menu exists.
    if (report_.designerHooks().extendMenu)
        report_.designerHooks().extendMenu(*menuBar_, report_, this);
    reloadObjects();
}

void ReportDesigner::reloadObjects()
{
    objects_->clear();
    for (const Band& band : report_.reportTemplate().bands) {
        // An unnamed band shows its kind name in both columns.
        auto* bandItem = new QTreeWidgetItem(objects_, {band.name.isEmpty() ? bandKindName(band.kind) : band.name, bandKindName(band.kind)});
        for (const ReportObject& o : band.objects)
            new QTreeWidgetItem(bandItem, {o.name, objectKindName(o.kind)});
    }
    objects_->expandAll();
    setWindowTitle(tr("Report designer") + QStringLiteral(" - ") +
                   (report_.isUntitled() ? tr("untitled") : report_.fileName()));
}

ReportObject* ReportDesigner::currentObject()
{
    return currentName_.isEmpty() ? nullptr : report_.findObject(currentName_);
}

void ReportDesigner::selectObject(QTreeWidgetItem* item)
{
    // Only object items have a parent. Choosing a band, or having no item, empties the name, so
    // the boxes reset to empty text and zeros.
    currentName_ = (item && item->parent()) ? item->text(0) : QString();
    const ReportObject* o = currentObject();
    // Pictures edit their source and other kinds their text; applyEdits writes back to the same
    // field.
    text_->setPlainText(o ? (o->kind == ObjectKind::Picture ? o->source : o->text) : QString());
    x_->setValue(o ? o->x : 0);
    y_->setValue(o ? o->y : 0);
    width_->setValue(o ? o->width : 0);
    height_->setValue(o ? o->height : 0);
}

void ReportDesigner::applyEdits()
{
    ReportObject* o = currentObject();
    // With no object chosen nothing changes, and the modified flag stays as it was.
    if (!o)
        return;
    (o->kind == ObjectKind::Picture ? o->source : o->text) = text_->toPlainText();
    o->x = x_->value();
    o->y = y_->value();
    o->width = width_->value();
    o->height = height_->value();
    // This is set even when no value differed, so Apply alone leads to a save question later.
    modified_ = true;
}

bool ReportDesigner::offerToSave()
{
    if (!modified_)
        return true;
    // The test hook, when set, replaces the message box and must return a QMessageBox button
    // value.
    const int answer = askToSave_ ? askToSave_()
                                  : QMessageBox::question(this, windowTitle(), tr("Save the changes to the template?"),
                                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return save();
    // No clears the modified flag, so the next new, open or close does not ask again; the edits
    // stay in the template.
    modified_ = false;
    return true;
}

void ReportDesigner::done(int result)
{
    // Accept, reject and the Close action all come here, so cancelling the save question keeps the
    // dialog open.
    if (offerToSave())
        QDialog::done(result);
}

bool ReportDesigner::tellIfFails(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const ReportError& e) {
        QMessageBox::information(this, windowTitle(), e.text);
        return false;
    }
}

bool ReportDesigner::openFile(const QString& path)
{
    bool loaded = false;
    // A missing file makes loadFromFile return false without throwing, so it fails here with no
    // message; an unreadable one shows its error.
    if (!tellIfFails([&] { loaded = report_.loadFromFile(path); }) || !loaded)
        return false;
    modified_ = false;
    reloadObjects();
    return true;
}

bool ReportDesigner::save()
{
    // Pending box values are applied first so they are saved too; this also sets the modified flag
    // when an object is chosen.
    applyEdits();
    if (report_.designerHooks().saveTemplate) {
        const bool saved = report_.designerHooks().saveTemplate(report_, this);
        // A hook that reports failure leaves the template marked modified.
        modified_ = modified_ && !saved;
        return saved;
    }
    if (report_.isUntitled())
        return saveAs();
    if (!tellIfFails([&] { report_.saveToFile(report_.fileName()); }))
        return false;
    modified_ = false;
    return true;
}

bool ReportDesigner::saveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save as"), report_.context().templateFolder,
                                                      tr("Report templates (*.rmf)"));
    // The path is empty when the user cancels the file dialog.
    if (path.isEmpty())
        return false;
    if (!tellIfFails([&] { report_.saveToFile(path); }))
        return false;
    modified_ = false;
    // The tree is reloaded so the title shows the new file name.
    reloadObjects();
    return true;
}

}  // namespace report
