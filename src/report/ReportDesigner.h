#pragma once
// A simple template designer: lists bands and objects, edits an object's text
// and position, opens and saves templates. The host adds its menus and may
// take over the save command through the report's DesignerHooks.

#include <QDialog>
#include <functional>

class QDoubleSpinBox;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

class Report;
struct ReportObject;

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(Report& report, QWidget* parent = nullptr);

    Report& report() { return report_; }
    QMenuBar* menuBar() { return menuBar_; }

    // Opens a template without asking to save the current one.
    bool openFile(const QString& path);
    // The save command: the host's hook when set, else save (as) the file.
    bool save();
    bool saveAs();
    // Reloads the object list after the template changed from outside.
    void reloadObjects();

    bool isModified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    // Asks whether to save changes (Yes, No or Cancel); replaceable for tests.
    void setSaveQuestion(std::function<int()> ask) { askToSave_ = std::move(ask); }
    // Before a new or another template and on close: offers to save changes.
    // False when the user cancelled.
    bool offerToSave();

protected:
    void done(int result) override;

private:
    // Runs `work`; a report failure is shown in a box and gives false.
    bool tellIfFails(const std::function<void()>& work);
    void selectObject(QTreeWidgetItem* item);
    void applyEdits();
    ReportObject* currentObject();

    Report& report_;
    QMenuBar* menuBar_ = nullptr;
    QTreeWidget* objects_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QDoubleSpinBox* x_ = nullptr;
    QDoubleSpinBox* y_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QListWidget* functions_ = nullptr;
    QString currentName_;
    bool modified_ = false;
    std::function<int()> askToSave_;
};

}  // namespace report
