#pragma once
// The report designer: the page and its bands on a canvas at true size, the
// inspector for what is selected, and the data of the print body that opened
// it. Every change is an undo step. The host adds its menus and may take over
// the save command through the DesignerHooks of the report's windows.

#include <QDialog>
#include <QPointF>
#include <functional>
#include <memory>

class QAction;
class QMenuBar;
class QUndoStack;

namespace report {

class DataTree;
class DesignCommands;
class DesignScene;
class DesignView;
class PropertyInspector;
class Report;
class ReportWindows;
class TemplateEditor;

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(ReportWindows& windows, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    Report& report() { return report_; }
    QMenuBar* menuBar() { return menuBar_; }
    QUndoStack& undoStack();

    // Opens a template without asking to save the current one.
    bool openFile(const QString& path);
    // The save command: the host's hook when set; else the file itself, or
    // for an untitled template a name asked for in the template folder.
    bool save();
    bool saveAs();
    // A fresh template after offering to save the current one: a title band
    // and a data band over the first data set.
    bool newTemplate();
    // Shows the report built with the data the designer was opened with.
    void preview();
    // Shows the template again after it changed from outside (that change is
    // not a step to undo).
    void reloadObjects();

    bool isModified() const;
    void setModified(bool on);
    // Asks whether to save changes (Yes, No or Cancel); replaceable for tests.
    void setSaveQuestion(std::function<int()> ask) { askToSave_ = std::move(ask); }
    // Before a new or another template and on close: offers to save changes.
    // False when the user cancelled.
    bool offerToSave();

    // Where a point of a band (mm from its top-left corner) shows on the
    // canvas's viewport: where a field dropped there lands.
    QPoint canvasPoint(int band, const QPointF& mm) const;

protected:
    void done(int result) override;
    // Escape ends a rubber band or an edit, never the designer.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void buildToolBar(QLayout* layout);
    QAction* action(const QString& objectName, const QString& text, const std::function<void()>& run,
                    const QKeySequence& shortcut = {});
    void dropField(const QString& expression, const QPointF& scenePos);
    bool saveTo(const QString& path);
    // Runs `work`; a report failure is shown in a box and gives false.
    bool tellIfFails(const std::function<void()>& work);
    void updateTitle();

    ReportWindows& windows_;
    Report& report_;
    std::unique_ptr<TemplateEditor> editor_;
    DesignScene* scene_ = nullptr;
    DesignView* view_ = nullptr;
    DesignCommands* commands_ = nullptr;
    PropertyInspector* inspector_ = nullptr;
    DataTree* dataTree_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    bool modified_ = false;
    std::function<int()> askToSave_;
};

}  // namespace report
