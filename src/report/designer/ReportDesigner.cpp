/*
 * Builds the modal template designer around one Report taken from the ReportWindows it is given. A
 * TemplateEditor owns the undo stack, and the scene, view, commands and inspector all work through
 * that editor, while the data tree reads the report itself. Menu actions are created once by
 * action(), named and parented to the dialog, and the toolbar later picks the same actions back up
 * by object name. The modified state combines an explicit flag with the undo stack's clean state,
 * and closing, opening or starting a template first goes through offerToSave. Report failures
 * raised as ReportError are caught in tellIfFails and shown in a message box.
 */
#include "report/designer/ReportDesigner.h"

#include "DataTree.h"
#include "DesignCommands.h"
#include "DesignNames.h"
#include "DesignRuler.h"
#include "DesignScene.h"
#include "DesignView.h"
#include "PropertyInspector.h"
#include "TemplateEditor.h"
#include "report/Report.h"
#include "report/ReportDataSet.h"
#include "report/ReportError.h"
#include "report/designer/ReportWindows.h"
#include "report/designer/TemplateNameDialog.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace report {

namespace {
// File dialog filter for template files with the .rmf suffix, shared by open and save as.
const QString kFileFilter = QStringLiteral("报表模板 (*.rmf)");
}

ReportDesigner::ReportDesigner(ReportWindows& windows, QWidget* parent)
    : QDialog(parent),
      windows_(windows),
      report_(windows.report()),
      editor_(std::make_unique<TemplateEditor>(windows.report()))
{
    setObjectName(QStringLiteral("reportDesigner"));
    setModal(true);
    resize(1200, 800);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The scene and the commands both act on the editor, so they can only be created after editor_
    // is set in the initializer list.
    scene_ = new DesignScene(*editor_, this);
    commands_ = new DesignCommands(*editor_, this);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);

    // The splitter panes, in order, are the data tree, the canvas and the inspector; the stretch
    // factor and sizes below refer to them by that order, so pane 1 (the canvas) takes any extra
    // width.
    auto* splitter = new QSplitter(this);
    dataTree_ = new DataTree(report_, splitter);
    auto* canvas = new QWidget(splitter);
    // The grid leaves cell 0,0 empty as the corner where the two rulers meet, with the horizontal
    // ruler above the view and the vertical one to its left.
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    view_ = new DesignView(scene_, canvas);
    view_->setObjectName(QStringLiteral("canvas"));
    grid->addWidget(new DesignRuler(Qt::Horizontal, view_, canvas), 0, 1);
    grid->addWidget(new DesignRuler(Qt::Vertical, view_, canvas), 1, 0);
    grid->addWidget(view_, 1, 1);
    inspector_ = new PropertyInspector(*editor_, splitter);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 700, 300});

    // Menus must be built before the toolbar, which finds its actions by the object names given
    // here; the toolbar is added to the layout before the splitter so it sits above it.
    buildMenus();
    buildToolBar(layout);
    layout->addWidget(splitter);

    connect(view_, &DesignView::nudged, commands_, &DesignCommands::nudge);
    connect(view_, &DesignView::fieldDropped, this, &ReportDesigner::dropField);
    // The title follows the undo stack's clean state, so undoing back to the saved point drops the
    // modified mark.
    connect(&editor_->undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
    // The host's menu hook runs only after the built-in menus exist, so it can add to them or
    // change them.
    if (windows_.designerHooks().extendMenu)
        windows_.designerHooks().extendMenu(*menuBar_, report_, this);
    updateTitle();
}

// Qt would otherwise delete these children in the QWidget destructor, which runs after editor_ has
// already been destroyed as a member.
ReportDesigner::~ReportDesigner()
{
    // The views hold the editor: they go first.
    delete inspector_;
    delete view_;
    delete scene_;
}

QUndoStack& ReportDesigner::undoStack() { return editor_->undoStack(); }

// Creates a named action owned by the dialog and also added to it, so its shortcut works anywhere
// in the window and findChild can locate it for the toolbar.
QAction* ReportDesigner::action(const QString& objectName, const QString& text, const std::function<void()>& run,
                                const QKeySequence& shortcut)
{
    auto* a = new QAction(text, this);
    a->setObjectName(objectName);
    a->setShortcut(shortcut);
    connect(a, &QAction::triggered, this, run);
    addAction(a);
    return a;
}

void ReportDesigner::buildMenus()
{
    QMenu* file = menuBar_->addMenu(tr("文件(&F)"));
    file->addAction(action(
        QStringLiteral("new"), tr("新建(&N)"), [this] { newTemplate(); }, QKeySequence::New));
    file->addAction(action(
        QStringLiteral("open"), tr("打开(&O)..."),
        [this] {
            // Opening first offers to save; cancelling that question leaves the current template
            // open.
            if (!offerToSave())
                return;
            const QString path = QFileDialog::getOpenFileName(this, tr("打开"), report_.context().templateFolder,
                                                              kFileFilter);
            if (!path.isEmpty())
                openFile(path);
        },
        QKeySequence::Open));
    file->addAction(action(
        QStringLiteral("save"), tr("保存(&S)"), [this] { save(); }, QKeySequence::Save));
    file->addAction(action(QStringLiteral("saveAs"), tr("另存为(&A)..."), [this] { saveAs(); }));
    file->addSeparator();
    file->addAction(action(
        QStringLiteral("preview"), tr("预览(&P)"), [this] { preview(); }, QKeySequence(Qt::CTRL | Qt::Key_P)));
    file->addSeparator();
    file->addAction(action(QStringLiteral("close"), tr("关闭(&C)"), [this] { accept(); }));

    QMenu* edit = menuBar_->addMenu(tr("编辑(&E)"));
    // Undo and redo come from the stack so their enabled state and texts follow it; they get
    // object names so the toolbar finds them like the other actions.
    QAction* undo = editor_->undoStack().createUndoAction(this, tr("撤销"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = editor_->undoStack().createRedoAction(this, tr("重做"));
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcut(QKeySequence::Redo);
    addAction(undo);
    addAction(redo);
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    edit->addAction(action(
        QStringLiteral("copy"), tr("复制"), [this] { commands_->copy(); }, QKeySequence::Copy));
    edit->addAction(action(
        QStringLiteral("paste"), tr("粘贴"), [this] { commands_->paste(); }, QKeySequence::Paste));
    edit->addAction(action(
        QStringLiteral("delete"), tr("删除"), [this] { commands_->deleteSelection(); }, QKeySequence::Delete));

    QMenu* insert = menuBar_->addMenu(tr("插入(&I)"));
    QMenu* bands = insert->addMenu(tr("栏"));
    bands->setObjectName(QStringLiteral("bandMenu"));
    // Each band kind gets an action named addBand_ plus the kind's name, all collected in the band
    // menu that the toolbar reuses.
    for (BandKind kind : DesignNames::bandKinds())
        bands->addAction(action(QStringLiteral("addBand_") + bandKindName(kind), DesignNames::bandCaption(kind),
                                [this, kind] { commands_->addBand(kind); }));
    // The object name is add plus the kind's prefix with Shape replaced by Rectangle, so the shape
    // kind matches the addRectangle entry the toolbar looks up.
    for (ObjectKind kind : DesignNames::objectKinds())
        insert->addAction(action(QStringLiteral("add") + DesignNames::objectPrefix(kind).replace(
                                                             QLatin1String("Shape"), QLatin1String("Rectangle")),
                                 DesignNames::objectCaption(kind), [this, kind] { commands_->addObject(kind); }));

    using A = DesignCommands::Alignment;
    using S = DesignCommands::Sizing;
    QMenu* layout = menuBar_->addMenu(tr("布局(&L)"));
    // The names here and the texts below are parallel arrays: entry i of one belongs to entry i of
    // the other, so both must keep the same order.
    const std::pair<const char*, A> aligns[] = {{"alignLeft", A::Left},
                                                {"alignRight", A::Right},
                                                {"alignTop", A::Top},
                                                {"alignBottom", A::Bottom},
                                                {"alignHorizontalCentre", A::HorizontalCentre},
                                                {"alignVerticalCentre", A::VerticalCentre}};
    const QString alignTexts[] = {tr("左对齐"),   tr("右对齐"),       tr("顶端对齐"),
                                  tr("底端对齐"), tr("水平居中对齐"), tr("垂直居中对齐")};
    for (size_t i = 0; i < std::size(aligns); ++i) {
        const A how = aligns[i].second;
        layout->addAction(
            action(QLatin1String(aligns[i].first), alignTexts[i], [this, how] { commands_->align(how); }));
    }
    layout->addSeparator();
    layout->addAction(action(QStringLiteral("sameWidth"), tr("相同宽度"), [this] { commands_->sameSize(S::Width); }));
    layout->addAction(action(QStringLiteral("sameHeight"), tr("相同高度"), [this] { commands_->sameSize(S::Height); }));
    layout->addAction(action(QStringLiteral("sameSize"), tr("相同大小"), [this] { commands_->sameSize(S::Both); }));

    QMenu* viewMenu = menuBar_->addMenu(tr("视图(&V)"));
    // Each step multiplies or divides the view's zoom by 1.25, so one zoom in followed by one zoom
    // out returns to the same value.
    viewMenu->addAction(action(
        QStringLiteral("zoomIn"), tr("放大"), [this] { view_->setZoom(view_->zoom() * 1.25); }, QKeySequence::ZoomIn));
    viewMenu->addAction(action(
        QStringLiteral("zoomOut"), tr("缩小"), [this] { view_->setZoom(view_->zoom() / 1.25); },
        QKeySequence::ZoomOut));
    viewMenu->addAction(action(QStringLiteral("zoomActual"), tr("实际大小"), [this] { view_->setZoom(1); }));
    // The snap action does nothing when triggered; its state is set before the toggled connection
    // is made, so this initial sync does not call setSnapping, while later changes reach the scene
    // through toggled.
    QAction* snap = action(QStringLiteral("snapToGrid"), tr("对齐网格"), [this] {});
    snap->setCheckable(true);
    snap->setChecked(scene_->snapping());
    connect(snap, &QAction::toggled, this, [this](bool on) { scene_->setSnapping(on); });
    viewMenu->addAction(snap);
}

void ReportDesigner::buildToolBar(QLayout* layout)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("designToolBar"));
    // An empty string in this list stands for a separator; a name with no matching action is
    // skipped without error.
    for (const char* name :
         {"new",     "open",    "save",         "preview",    "",           "undo",        "redo",     "",
          "addMemo", "addLine", "addRectangle", "addPicture", "addBarcode", "delete",      "",         "copy",
          "paste",   "",        "alignLeft",    "alignRight", "alignTop",   "alignBottom", "sameSize", "",
          "zoomIn",  "zoomOut", "snapToGrid"}) {
        if (!*name) {
            bar->addSeparator();
            continue;
        }
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            bar->addAction(a);
    }
    // The band menu is attached to a fresh toolbar action rather than one of the named ones, so
    // the toolbar offers the band kinds as a drop-down.
    auto* bandMenu = findChild<QMenu*>(QStringLiteral("bandMenu"));
    QAction* bands = bar->addAction(tr("添加栏"));
    bands->setMenu(bandMenu);
    layout->addWidget(bar);
}

void ReportDesigner::updateTitle()
{
    // For example, a changed untitled template shows the designer caption, the untitled text and a
    // trailing " *".
    setWindowTitle(tr("报表设计器") + QStringLiteral(" - ") +
                   (report_.isUntitled() ? tr("未命名") : report_.fileName()) +
                   (isModified() ? QStringLiteral(" *") : QString()));
}

// A change counts as unsaved either when set explicitly or when the undo stack has moved away from
// its clean point.
bool ReportDesigner::isModified() const { return modified_ || !editor_->undoStack().isClean(); }

// Clearing the mark also marks the current undo position clean; setting it leaves the stack as it
// is.
void ReportDesigner::setModified(bool on)
{
    modified_ = on;
    if (!on)
        editor_->undoStack().setClean();
    updateTitle();
}

void ReportDesigner::reloadObjects()
{
    // The editor's signal is emitted directly instead of pushing a command, so the outside change
    // is redrawn without becoming an undo step.
    emit editor_->templateChanged();
    dataTree_->refresh();
    updateTitle();
}

QPoint ReportDesigner::canvasPoint(int band, const QPointF& mm) const
{
    // The band's origin plus the offset in mm gives a scene point, which is then mapped to
    // viewport pixels.
    return view_->mapFromScene(scene_->bandOrigin(band) + mm);
}

void ReportDesigner::dropField(const QString& expression, const QPointF& scenePos)
{
    // A negative band index means the drop missed every band, and the field is ignored.
    const int band = scene_->bandAt(scenePos);
    if (band < 0)
        return;
    // The drop point is made relative to the band and snapped; y is then clamped at 0, so a
    // snapped y of -1.5 becomes 0, while x is kept as it is.
    const QPointF inBand = scene_->snapped(scenePos - scene_->bandOrigin(band));
    commands_->addFieldMemo(band, QPointF(inBand.x(), std::max(0.0, inBand.y())), expression);
}

bool ReportDesigner::offerToSave()
{
    if (!isModified())
        return true;
    // The replaceable question is used when set; its answer is compared against the same
    // QMessageBox button values.
    const int answer = askToSave_ ? askToSave_()
                                  : QMessageBox::question(this, windowTitle(), tr("模板已修改，是否保存？"),
                                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    // The result of saving decides: a failed or cancelled save keeps the template and makes the
    // caller stop.
    if (answer == QMessageBox::Yes)
        return save();
    // Answering No discards the changes as far as the designer is concerned, so later checks do
    // not ask again.
    setModified(false);
    return true;
}

// Accept, reject and the close action all end here, so a cancelled save question keeps the dialog
// open.
void ReportDesigner::done(int result)
{
    if (offerToSave())
        QDialog::done(result);
}

void ReportDesigner::keyPressEvent(QKeyEvent* event)
{
    // Escape is swallowed so QDialog does not reject and close the designer.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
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
    // Fails both when loading throws, after its message has been shown, and when it returns false
    // with no message.
    if (!tellIfFails([&] { loaded = report_.loadFromFile(path); }) || !loaded)
        return false;
    // The editor is restarted over the loaded template before the designer is marked unmodified.
    editor_->restart();
    setModified(false);
    return true;
}

bool ReportDesigner::newTemplate()
{
    if (!offerToSave())
        return false;
    report_.newTemplate();
    ReportTemplate& t = report_.reportTemplate();
    t.bands.push_back(Band{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 20, {}, false, {}, {}});
    // The data band uses the alias of the first data set, or an empty alias when the report has
    // none.
    const QString alias = report_.dataSets().empty() ? QString() : report_.dataSets().front()->alias();
    t.bands.push_back(Band{BandKind::MasterData, QStringLiteral("MasterData1"), 6, alias, false, {}, {}});
    editor_->restart();
    setModified(false);
    return true;
}

void ReportDesigner::preview()
{
    // Preview failures are shown in a box; the designer stays open either way.
    tellIfFails([this] { windows_.showReport(this); });
}

bool ReportDesigner::saveTo(const QString& path)
{
    // A failed save leaves the modified state untouched, so the changes still count as unsaved.
    if (!tellIfFails([&] { report_.saveToFile(path); }))
        return false;
    setModified(false);
    return true;
}

bool ReportDesigner::save()
{
    // When the host supplies a save hook it replaces all built-in saving, and only its success
    // clears the modified state.
    if (windows_.designerHooks().saveTemplate) {
        const bool saved = windows_.designerHooks().saveTemplate(report_, this);
        if (saved)
            setModified(false);
        return saved;
    }
    if (!report_.isUntitled())
        return saveTo(report_.fileName());
    const QString folder = report_.context().templateFolder;
    // Without a template folder an untitled template falls back to the save as dialog.
    if (folder.isEmpty())
        return saveAs();
    const QString name = TemplateNameDialog::ask(this);
    // An empty name means the name dialog was cancelled.
    if (name.isEmpty())
        return false;
    if (!TemplateNameDialog::isSafeName(name)) {
        QMessageBox::information(this, windowTitle(), tr("模板名称不能含有路径。"));
        return false;
    }
    // The suffix is added only when missing, so "sales" and "sales.rmf" both give sales.rmf in the
    // folder.
    const QString path = QDir(folder).filePath(name.endsWith(QLatin1String(".rmf")) ? name
                                                                                    : name + QStringLiteral(".rmf"));
    // An existing file is replaced only after the user answers Yes.
    if (QFileInfo::exists(path) &&
        QMessageBox::question(this, windowTitle(), tr("%1 已存在,要替换它吗？").arg(name)) != QMessageBox::Yes)
        return false;
    return saveTo(path);
}

bool ReportDesigner::saveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("另存为"), report_.context().templateFolder,
                                                      kFileFilter);
    // An empty path means the dialog was cancelled and gives false.
    return !path.isEmpty() && saveTo(path);
}

}  // namespace report
