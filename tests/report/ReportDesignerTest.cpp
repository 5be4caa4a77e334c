// The designer driven through its own widgets and actions, as a shop's staff
// would: a receipt built from nothing prints as designed, undo gives the
// template back byte for byte, and the market's hooks are in place.

#include "BodyReport.h"
#include "report/BarcodeBuilder.h"
#include "report/PreparedReport.h"
#include "report/ReportLanguage.h"
#include "report/TemplateFile.h"
#include "report/designer/ReportDesigner.h"
#include "report/designer/ReportWindows.h"
#include "report/designer/TemplateNameDialog.h"
#include "support/PdfTools.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>

using namespace report;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened, so a missing sample shows up as an
    // empty body rather than an error here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray sampleBody()
{
    // Sample data for the receipt templates. The tests below drop its goods fields and a _shop
    // variable, and look for its shop name, goods names and order number in the printed output.
    return readFile(test_support::examplesTemplatesFolder() + QStringLiteral("receipt58.sample.json"));
}

// The designer on screen, driven by the names of its actions and editors.
class DesignerDriver {
public:
    // windows is declared before designer, so it is built first and can be handed to the
    // designer's constructor. The designer is shown and awaited so mouse events, key clicks and
    // viewport grabs reach a window that is on screen.
    explicit DesignerDriver(Report& report, DesignerHooks hooks = {})
        : windows(report, std::move(hooks)), designer(windows)
    {
        designer.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&designer));
    }

    void trigger(const char* action)
    {
        // Actions are looked up by object name. A missing name fails the test, but ASSERT only
        // returns from this helper and the caller carries on.
        auto* a = designer.findChild<QAction*>(QLatin1String(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    template <class Editor> Editor* editor(const char* property)
    {
        // Inspector editors are named "property_" followed by the property. A missing one records
        // a failure and returns nullptr, which setNumber and setText then skip.
        auto* e = designer.findChild<Editor*>(QStringLiteral("property_") + QLatin1String(property));
        EXPECT_NE(e, nullptr) << property;
        return e;
    }

    void setNumber(const char* property, double value)
    {
        if (auto* box = editor<QDoubleSpinBox>(property))
            box->setValue(value);
    }

    void setText(const char* property, const QString& value)
    {
        if (auto* edit = editor<QLineEdit>(property)) {
            edit->setText(value);
            // Return is pressed after setting the text, as a user would, so an edit applied on
            // Return rather than on each keystroke still reaches the template.
            QTest::keyClick(edit, Qt::Key_Return);
        }
    }

    // Drags the data tree's entry `child` of `parent` and drops it on a band.
    void dropField(const QString& parent, const QString& child, int band, QPointF atMm)
    {
        // dropField finds the entry by exact text, looking only at top-level items and their
        // direct children; if several children match, the last one wins. It then takes the mime
        // data the tree itself produces for that entry and sends enter, move and drop in that
        // order at the canvas point of atMm in the given band. The drop is only sent once both
        // earlier events have been accepted.
        auto* tree = designer.findChild<QTreeWidget*>(QStringLiteral("dataTree"));
        ASSERT_NE(tree, nullptr);
        QTreeWidgetItem* entry = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == parent)
                for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                    if (tree->topLevelItem(i)->child(j)->text(0) == child)
                        entry = tree->topLevelItem(i)->child(j);
        ASSERT_NE(entry, nullptr) << child.toStdString();
        // QAbstractItemModel::mimeData returns a new object owned by the caller, so unique_ptr
        // frees it after the synchronous events are done.
        std::unique_ptr<QMimeData> data(tree->model()->mimeData({tree->indexFromItem(entry)}));
        ASSERT_NE(data, nullptr);
        QWidget* viewport = designer.findChild<QGraphicsView*>(QStringLiteral("canvas"))->viewport();
        const QPoint at = designer.canvasPoint(band, atMm);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }

    // Answers the next modal dialog named `objectName` once it is shown.
    void answerDialog(const QString& objectName, const std::function<void(QWidget*)>& answer)
    {
        // A modal dialog runs its own event loop inside the triggering call, so the answer must be
        // armed before the trigger and fire from a timer. The timer polls every 20 ms and ignores
        // other modal widgets. It stops and deletes itself on the first match, so it answers once.
        // Its parent is the designer, so an unmatched timer goes away with it.
        auto* timer = new QTimer(&designer);
        // Captured by value so objectName and answer outlive this call while the timer waits.
        QObject::connect(timer, &QTimer::timeout, timer, [=] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == objectName) {
                timer->stop();
                timer->deleteLater();
                answer(modal);
            }
        });
        timer->start(20);
    }

    ReportWindows windows;
    ReportDesigner designer;
};

// Returns the first object whose text matches, as a pointer into t. It dangles once the designer
// installs a new template.
const ReportObject* objectWithText(const ReportTemplate& t, const QString& text)
{
    for (const Band& band : t.bands)
        for (const ReportObject& o : band.objects)
            if (o.text == text)
                return &o;
    return nullptr;
}

}  // namespace

TEST(ReportDesigner, BuildsAReceiptFromNothingThatSavesLoadsAndPrintsAsDesigned)
{
    QTemporaryDir dir;
    test_report::BodyReport body(dir.path());
    body.fill(sampleBody());
    Report& report = body.report();
    report.context().templateFolder = dir.path();
    DesignerDriver d(report);

    // "new" is expected to give a two-band template whose second band runs over goods.
    d.trigger("new");
    ASSERT_EQ(report.reportTemplate().bands.size(), 2u);
    EXPECT_EQ(report.reportTemplate().bands[1].dataSet, QStringLiteral("goods"));
    // Nothing selected: the inspector edits the page.
    d.editor<QComboBox>("paper")->setCurrentText(QString::fromUtf8("58 mm 卷纸"));
    d.setNumber("marginLeft", 2);
    d.setNumber("marginRight", 2);
    EXPECT_TRUE(d.editor<QCheckBox>("continuous")->isChecked());
    d.trigger("addBand_reportSummary");
    ASSERT_EQ(report.reportTemplate().bands.size(), 3u);
    EXPECT_EQ(report.reportTemplate().bands[2].kind, BandKind::ReportSummary);

    // Drops goods.name into band 1, the data band, at 1 mm across; the designer is expected to
    // make it Memo1 with text [goods.name].
    d.dropField(QStringLiteral("goods"), QStringLiteral("name"), 1, QPointF(1, 0.5));
    const ReportObject* name = objectWithText(report.reportTemplate(), QStringLiteral("[goods.name]"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->name, QStringLiteral("Memo1"));
    EXPECT_DOUBLE_EQ(name->x, 1);
    // Cleared so nothing uses it after the next edit replaces the template.
    name = nullptr;  // every edit replaces the template
    d.setNumber("fontSize", 12);
    d.editor<QCheckBox>("bold")->setChecked(true);
    // Alignment index 2 is read back after loading as HAlign::Right.
    d.editor<QComboBox>("align")->setCurrentIndex(2);

    // The data tree lists variables under 变量; _shop goes into band 0, the title, and becomes the
    // selection.
    d.dropField(QString::fromUtf8("变量"), QStringLiteral("_shop"), 0, QPointF(0, 0));
    d.editor<QComboBox>("align")->setCurrentIndex(1);
    d.trigger("addBarcode");  // goes to the band of the selection: the title
    d.setText("text", QStringLiteral("[_order_no]"));
    d.setNumber("y", 6);
    d.setNumber("width", 50);
    // Two objects in the title show the barcode went into the selected memo's band.
    ASSERT_EQ(report.reportTemplate().bands[0].objects.size(), 2u);
    EXPECT_EQ(report.reportTemplate().bands[0].objects[1].kind, ObjectKind::Barcode);

    // Untitled: the save asks for a name and writes it to the template folder.
    bool asked = false;
    // Armed before save, because the name dialog blocks inside the save.
    d.answerDialog(QStringLiteral("templateNameDialog"), [&](QWidget* dialog) {
        asked = true;
        dialog->findChild<QLineEdit*>(QStringLiteral("templateName"))->setText(QString::fromUtf8("小票"));
        dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    });
    d.trigger("save");
    EXPECT_TRUE(asked);
    // The typed name plus .rmf, inside templateFolder, which here is the temporary folder.
    const QString saved = dir.filePath(QString::fromUtf8("小票.rmf"));
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(report.fileName(), saved);
    EXPECT_FALSE(d.designer.isModified());

    const ReportTemplate loaded = loadTemplateFile(saved);
    // Round trip: the saved file, loaded and serialised again, must give the designer's template
    // byte for byte.
    EXPECT_EQ(serializeTemplate(loaded), serializeTemplate(report.reportTemplate()));
    const ReportObject* loadedName = objectWithText(loaded, QStringLiteral("[goods.name]"));
    ASSERT_NE(loadedName, nullptr) << serializeTemplate(loaded).toStdString();
    EXPECT_DOUBLE_EQ(loadedName->font.sizePt, 12);
    EXPECT_TRUE(loadedName->font.bold);
    EXPECT_EQ(loadedName->hAlign, HAlign::Right);
    EXPECT_DOUBLE_EQ(loaded.page.width, 58);
    EXPECT_TRUE(loaded.page.continuous);

    // A second report loads only the saved file and the same sample data, prints to PDF and must
    // show the shop, two goods and the order number. The result therefore depends on the file
    // alone, not on the designer's template.
    test_report::BodyReport printer(dir.path());
    printer.fill(sampleBody());
    ASSERT_TRUE(printer.report().loadFromFile(saved));
    printer.report().prepareReport();
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    printer.report().savePreparedReport(pdf);
    const QString text = test_support::pdfText(pdf);
    for (const char* expected : {"一号店", "可乐", "全麦面包", "NO20231201-0001"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST(ReportDesigner, UndoGivesTheTemplateBackByteForByteAndRedoRepeatsEveryEdit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt80.rmf"));
    // A copy in the temporary folder, so edits never touch the example file.
    ASSERT_TRUE(QFile::copy(test_support::examplesTemplatesFolder() + QStringLiteral("receipt80.rmf"), path));
    test_report::BodyReport body(dir.path());
    body.fill(sampleBody());
    Report& report = body.report();
    DesignerDriver d(report);
    ASSERT_TRUE(d.designer.openFile(path));
    const QByteArray original = serializeTemplate(report.reportTemplate());
    // Baseline: what the designer opened serialises like a fresh load of the file, so undo can be
    // checked by bytes.
    EXPECT_EQ(original, serializeTemplate(loadTemplateFile(path)));

    // A long mixed run of edits: text and two font sizes, keyboard move and extend, clipboard,
    // alignment and size, a new band with a dropped field, deletes, a line, and finally a whole
    // band.
    d.trigger("addMemo");
    d.setText("text", QString::fromUtf8("欢迎光临"));
    d.setNumber("fontSize", 11);
    d.setNumber("fontSize", 12);
    QWidget* canvas = d.designer.findChild<QGraphicsView*>(QStringLiteral("canvas"));
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    d.trigger("copy");
    d.trigger("paste");
    d.trigger("alignLeft");
    d.trigger("sameSize");
    d.trigger("addBand_pageFooter");
    d.dropField(QStringLiteral("goods"), QStringLiteral("price"), int(report.reportTemplate().bands.size()) - 1,
                QPointF(2, 1));
    d.trigger("delete");
    d.trigger("addLine");
    // A band picked on the canvas goes with its objects.
    QGraphicsScene* scene = d.designer.findChild<QGraphicsView*>(QStringLiteral("canvas"))->scene();
    scene->clearSelection();
    for (QGraphicsItem* item : scene->items())
        if (item->toolTip() == QStringLiteral("MasterFooter1"))
            item->setSelected(true);
    const size_t bands = report.reportTemplate().bands.size();
    d.trigger("delete");
    EXPECT_EQ(report.reportTemplate().bands.size(), bands - 1);
    const QByteArray edited = serializeTemplate(report.reportTemplate());
    EXPECT_NE(edited, original);
    EXPECT_TRUE(d.designer.isModified());

    QUndoStack& undo = d.designer.undoStack();
    // Undo down to the bottom must restore the opened bytes and clear modified; redo back to the
    // top must give exactly the edited bytes.
    while (undo.canUndo())
        d.trigger("undo");
    EXPECT_EQ(serializeTemplate(report.reportTemplate()), original);
    EXPECT_FALSE(d.designer.isModified());
    while (undo.canRedo())
        d.trigger("redo");
    EXPECT_EQ(serializeTemplate(report.reportTemplate()), edited);
}

TEST(ReportDesigner, LaysOutTheSelectionAgainstTheFirstPicked)
{
    // Memo1 at x 5, 20 wide; its pasted copy Memo2 2 mm right and down, made
    // 10 wide. Memo2 is picked first, so Memo1 follows it.
    const struct {
        const char* action;
        // Memo1's expected geometry after the action, taken from Memo2 at 7, 2, 10 × 5. For
        // example, alignRight puts Memo1's right edge on 17, so x = 17 − 20 = −3; centring on
        // Memo2's middle at 12 gives x = 12 − 10 = 2.
        QRectF memo1;
    } cases[] = {
        {"alignLeft", QRectF(7, 0, 20, 5)},
        {"alignRight", QRectF(-3, 0, 20, 5)},
        {"alignTop", QRectF(5, 2, 20, 5)},
        {"sameWidth", QRectF(5, 0, 10, 5)},
        {"alignHorizontalCentre", QRectF(2, 0, 20, 5)},
    };
    for (const auto& c : cases) {
        // A fresh report and designer for each case, so each action starts from the same two
        // memos.
        Report report;
        DesignerDriver d(report);
        d.trigger("new");
        d.trigger("addMemo");
        d.setNumber("x", 5);
        d.setNumber("width", 20);
        d.trigger("copy");
        d.trigger("paste");
        // Applies to the pasted Memo2, which paste left selected.
        d.setNumber("width", 10);
        const std::vector<ReportObject>& objects = report.reportTemplate().bands[1].objects;
        ASSERT_EQ(objects.size(), 2u);
        EXPECT_EQ(objects[1].name, QStringLiteral("Memo2"));
        // The pasted copy sits 2 mm right of and 2 mm below the original.
        EXPECT_EQ(QRectF(objects[1].x, objects[1].y, objects[1].width, objects[1].height), QRectF(7, 2, 10, 5));

        QGraphicsScene* scene = d.designer.findChild<QGraphicsView*>(QStringLiteral("canvas"))->scene();
        // The outer loop over names selects Memo2 first, making it the reference the action lines
        // Memo1 up against.
        for (const char* name : {"Memo2", "Memo1"})
            for (QGraphicsItem* item : scene->items())
                if (item->toolTip() == QLatin1String(name))
                    item->setSelected(true);
        d.trigger(c.action);
        const ReportObject& memo1 = report.reportTemplate().bands[1].objects[0];
        EXPECT_EQ(QRectF(memo1.x, memo1.y, memo1.width, memo1.height), c.memo1) << c.action;
    }
}

TEST(ReportDesigner, MovesAndResizesWithTheMouseOnTheGrid)
{
    Report report;
    DesignerDriver d(report);
    d.trigger("new");
    d.trigger("addMemo");  // Memo1, 30 x 5 at 0, 0 of the data band
    d.setNumber("x", 10);
    d.trigger("addRectangle");  // Shape1, 20 x 6 (the band's height) at 0, 0
    QWidget* viewport = d.designer.findChild<QGraphicsView*>(QStringLiteral("canvas"))->viewport();
    // Maps millimetres in band 1, the data band, to viewport pixels; geometry reads object i of
    // that band back as a rect.
    const auto point = [&](double x, double y) { return d.designer.canvasPoint(1, QPointF(x, y)); };
    const auto geometry = [&](int i) {
        const ReportObject& o = report.reportTemplate().bands[1].objects.at(size_t(i));
        return QRectF(o.x, o.y, o.width, o.height);
    };

    // Drag Memo1 by its middle 5 mm right and 3 mm down: it lands on the grid.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, point(25, 2.5));
    QTest::mousePress(viewport, Qt::LeftButton, {}, point(25, 2.5));
    QTest::mouseMove(viewport, point(27.2, 4));
    QTest::mouseMove(viewport, point(30.2, 5.4));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point(30.2, 5.4));
    // The drag moves by 5.2 and 2.9 mm, and the memo lands at 15, 3, on whole millimetres.
    EXPECT_EQ(geometry(0), QRectF(15, 3, 30, 5));

    // Its corner handle makes it 4 mm wider and 2 mm taller; one undo step each.
    const int steps = d.designer.undoStack().count();
    // (45, 8) is the bottom-right corner after the move (15 + 30, 3 + 5). Dragging it 4.1 and 2.1
    // mm gives a 34 × 7 box.
    QTest::mousePress(viewport, Qt::LeftButton, {}, point(45, 8));
    QTest::mouseMove(viewport, point(47, 9));
    QTest::mouseMove(viewport, point(49.1, 10.1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point(49.1, 10.1));
    EXPECT_EQ(geometry(0), QRectF(15, 3, 34, 7));
    // The press, two moves and release together make one undo step.
    EXPECT_EQ(d.designer.undoStack().count(), steps + 1);

    // Ctrl adds the rectangle to the selection; the arrow keys move both.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, point(5, 3));
    QWidget* canvas = d.designer.findChild<QGraphicsView*>(QStringLiteral("canvas"));
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Left);
    // Each press moves both by 1 mm, so two presses take Memo1 from 15 to 13 and the rectangle
    // from 0 to −2.
    EXPECT_EQ(geometry(0), QRectF(13, 3, 34, 7));
    EXPECT_EQ(geometry(1), QRectF(-2, 0, 20, 6));
    d.trigger("undo");  // the run of presses is one step
    EXPECT_EQ(geometry(0), QRectF(15, 3, 34, 7));

    // The band's bottom edge drags to a new height (left of the objects).
    QTest::mousePress(viewport, Qt::LeftButton, {}, point(60, 5.9));
    QTest::mouseMove(viewport, point(60, 7));
    QTest::mouseMove(viewport, point(60, 9.2));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point(60, 9.2));
    EXPECT_DOUBLE_EQ(report.reportTemplate().bands[1].height, 9);
}

TEST(ReportDesigner, AsksBeforeLosingChangesAndPreviewsWithTheRealData)
{
    QTemporaryDir dir;
    test_report::BodyReport body(dir.path());
    body.fill(sampleBody());
    Report& report = body.report();
    ASSERT_TRUE(report.loadFromFile(test_support::examplesTemplatesFolder() + QStringLiteral("receipt58.rmf")));
    DesignerDriver d(report);
    d.trigger("addMemo");
    int asked = 0;
    // The save question is replaced by a callback that counts calls and answers Cancel, so no
    // message box blocks the test.
    d.designer.setSaveQuestion([&] {
        ++asked;
        return int(QMessageBox::Cancel);
    });
    d.trigger("new");
    EXPECT_EQ(asked, 1);
    // Cancel keeps the loaded template: it is not replaced by an untitled one.
    EXPECT_FALSE(report.isUntitled());  // cancelled: the template stays

    QString shown;
    // The preview is modal, so it is answered from the timer: its page label is read and the
    // preview closed.
    d.answerDialog(QStringLiteral("reportPreview"), [&](QWidget* preview) {
        shown = preview->findChild<QLabel*>(QStringLiteral("pageLabel"))->text();
        preview->close();
    });
    d.trigger("preview");
    // The sample data fits on a single page.
    EXPECT_EQ(shown.simplified(), QStringLiteral("1 / 1"));
    EXPECT_GT(report.preparedReport().pages.size(), 0u);
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    report.savePreparedReport(pdf);
    EXPECT_TRUE(test_support::pdfText(pdf).contains(QString::fromUtf8("全麦面包")));
    // Leaves no unsaved changes behind when the designer is destroyed.
    d.designer.setModified(false);
}

TEST(ReportDesigner, HostsMarketHooksAndItsQtDialogsSpeakChinese)
{
    Report report;
    int saves = 0;
    DesignerHooks hooks;
    // The hook adds its own menu to the designer's menu bar, found below by its title.
    hooks.extendMenu = [](QMenuBar& bar, Report&, QWidget*) {
        bar.addMenu(QString::fromUtf8("模板市场"))->addAction(QString::fromUtf8("选择模板"));
    };
    // Counts calls and returns true, which the designer treats as a successful save, clearing
    // modified.
    hooks.saveTemplate = [&](Report&, QWidget*) { return ++saves > 0; };
    DesignerDriver d(report, hooks);
    bool found = false;
    for (QAction* a : d.designer.menuBar()->actions())
        found |= a->text() == QString::fromUtf8("模板市场");
    EXPECT_TRUE(found);

    // The hook replaces the whole save, untitled or not: no name is asked for.
    d.trigger("addMemo");
    EXPECT_TRUE(d.designer.isModified());
    d.trigger("save");
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(d.designer.isModified());
    // Nothing opened over the designer, so no name dialog was shown.
    EXPECT_EQ(QApplication::activeModalWidget(), &d.designer);

    // After Qt's own translations are installed, standard buttons read 是 and 取消.
    ASSERT_TRUE(installQtChineseTranslation(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                    QMessageBox::Yes | QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QString::fromUtf8("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QString::fromUtf8("取消")));
}

TEST(ReportDesigner, KeepsAnUntitledTemplatesNameInsideTheTemplateFolder)
{
    // Plain names, including spaces and dots, are accepted. Empty, "..", either slash, a
    // drive-style colon and control characters are refused.
    const struct {
        const char* name;
        bool safe;
    } names[] = {{"小票", true}, {"80mm receipt.v2", true}, {"", false},    {"..", false},   {"../x", false},
                 {"a/b", false}, {"a\\b", false},           {"C:x", false}, {"a\nb", false}, {"a\tb", false}};
    for (const auto& n : names)
        EXPECT_EQ(TemplateNameDialog::isSafeName(QString::fromUtf8(n.name)), n.safe) << n.name;

    QTemporaryDir dir;
    // A nested folder, so a name escaping to its parent would show up as Report/x.rmf.
    const QString folder = dir.filePath(QStringLiteral("Report/100"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Report report;
    report.context().templateFolder = folder;
    DesignerDriver d(report);
    d.trigger("addMemo");
    d.answerDialog(QStringLiteral("templateNameDialog"), [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("templateName"))->setText(QStringLiteral("../x"));
        dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    });
    QString refusal;
    // A second timer accepts any message box that appears and keeps its text as the refusal. It
    // runs across the save call and is stopped afterwards.
    auto* closer = new QTimer(&d.designer);
    QObject::connect(closer, &QTimer::timeout, closer, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refusal = box->text();
            box->accept();
        }
    });
    closer->start(20);
    d.trigger("save");
    closer->stop();
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_TRUE(report.isUntitled());
    EXPECT_TRUE(d.designer.isModified());
    // "../x" would resolve to Report/x.rmf; neither there nor in the folder itself is anything
    // written.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Report/x.rmf"))));
    EXPECT_TRUE(QDir(folder).isEmpty());

    // Cancelled: nothing written, still untitled.
    d.answerDialog(QStringLiteral("templateNameDialog"),
                   [](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click(); });
    d.trigger("save");
    EXPECT_TRUE(report.isUntitled());
    EXPECT_TRUE(QDir(folder).isEmpty());
    d.designer.setModified(false);
}

TEST(ReportDesigner, TheNameDialogClosesOnReturnOnlyOnceANameIsTyped)
{
    TemplateNameDialog dialog;
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("templateName"));
    // Empty and blank names: neither Return nor OK closes the dialog, and the result stays
    // Rejected.
    for (const char* typed : {"", "   "}) {
        name->setText(QString::fromUtf8(typed));
        QTest::keyClick(name, Qt::Key_Return);
        dialog.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        EXPECT_TRUE(dialog.isVisible()) << "'" << typed << "'";
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    name->setText(QString::fromUtf8("小票"));
    // Once a name is typed, Return alone accepts the dialog and name() gives it back.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.name(), QString::fromUtf8("小票"));
}

namespace {

const Band* lastBandOf(const ReportTemplate& t, BandKind kind)
{
    // The last band of that kind in template order, or nullptr if none; the checks below
    // dereference it unchecked.
    const Band* found = nullptr;
    for (const Band& band : t.bands)
        if (band.kind == kind)
            found = &band;
    return found;
}

const ReportObject* lastObjectOf(const ReportTemplate& t, ObjectKind kind)
{
    // The last object of that kind across all bands in order, or nullptr if none.
    const ReportObject* found = nullptr;
    for (const Band& band : t.bands)
        for (const ReportObject& o : band.objects)
            if (o.kind == kind)
                found = &o;
    return found;
}

// Sets an inspector editor the way a click or typing would.
void setThroughEditor(ReportDesigner& designer, const char* property, const QVariant& value)
{
    // setThroughEditor dispatches on the editor's widget type. For a combo, a string value picks
    // the entry by its text and anything else is an index. ASSERT and FAIL return only from this
    // helper.
    QWidget* w = designer.findChild<QWidget*>(QStringLiteral("property_") + QLatin1String(property));
    ASSERT_NE(w, nullptr) << property;
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setChecked(value.toBool());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int at = value.typeId() == QMetaType::QString ? combo->findText(value.toString()) : value.toInt();
        ASSERT_GE(at, 0) << property << " has no " << value.toString().toStdString();
        combo->setCurrentIndex(at);
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
        spin->setValue(value.toDouble());
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(value.toString());
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        FAIL() << property << " has an editor the test does not know";
    }
}

}  // namespace

TEST(ReportDesigner, InspectorEditsPageBandMemoAndBarcodeMembersAndUndoTakesThemBack)
{
    QTemporaryDir dir;
    test_report::BodyReport body(dir.path());
    body.fill(sampleBody());
    Report& report = body.report();
    DesignerDriver d(report);
    d.trigger("new");
    QUndoStack& undo = d.designer.undoStack();
    // Undo stops at this index, so only the inspector edits and the bands and objects added below
    // are taken back.
    const int start = undo.index();
    const QByteArray original = serializeTemplate(report.reportTemplate());

    using Check = std::function<bool(const ReportTemplate&)>;
    // Copies of the last memo and barcode; the checks read them after each edit.
    const auto memo = [](const ReportTemplate& t) { return *lastObjectOf(t, ObjectKind::Memo); };
    const auto barcode = [](const ReportTemplate& t) { return *lastObjectOf(t, ObjectKind::Barcode); };
    struct Edit {
        const char* actionFirst;  // picks what the inspector shows; empty: keep the selection
        const char* property;
        QVariant value;
        // Checked on the template right after the edit.
        Check holds;
    };
    // Edits run in order. An empty actionFirst keeps the previous selection, so each run of rows
    // with "" edits what the row above added. Index values map to enums as the checks show:
    // rotation 1 is 90, formatKind 3 is Currency, totalsReset 1 is Group, frame style 2 is Dash.
    const Edit edits[] = {
        // Nothing selected: the page.
        {"", "pageColumnCount", 2, [](const ReportTemplate& t) { return t.page.columns.count == 2; }},
        {"", "pageColumnGap", 3.5, [](const ReportTemplate& t) { return t.page.columns.gapMm == 3.5; }},
        {"", "pageColumnOrder", 0,
         [](const ReportTemplate& t) { return t.page.columns.order == ColumnOrder::AcrossThenDown; }},
        // Bands.
        {"addBand_groupHeader", "condition", QStringLiteral("[goods.name]"),
         [](const ReportTemplate& t) {
             return lastBandOf(t, BandKind::GroupHeader)->condition == QStringLiteral("[goods.name]");
         }},
        {"", "keepTogether", true,
         [](const ReportTemplate& t) { return lastBandOf(t, BandKind::GroupHeader)->keepTogether; }},
        {"", "startNewPage", true,
         [](const ReportTemplate& t) { return lastBandOf(t, BandKind::GroupHeader)->startNewPage; }},
        {"addBand_pageHeader", "printOnFirstPage", false,
         [](const ReportTemplate& t) { return !lastBandOf(t, BandKind::PageHeader)->printOnFirstPage; }},
        {"addBand_detailData", "bandColumnCount", 3,
         [](const ReportTemplate& t) { return lastBandOf(t, BandKind::DetailData)->columns.count == 3; }},
        {"", "skipCells", 2,
         [](const ReportTemplate& t) { return lastBandOf(t, BandKind::DetailData)->skipCells == 2; }},
        {"", "masterKeyField", QStringLiteral("id"),
         [](const ReportTemplate& t) {
             return lastBandOf(t, BandKind::DetailData)->masterKeyField == QStringLiteral("id");
         }},
        {"addBand_child", "bandName", QStringLiteral("Notes"),
         [](const ReportTemplate& t) { return lastBandOf(t, BandKind::Child)->name == QStringLiteral("Notes"); }},
        // A memo.
        {"addMemo", "rotation", 1, [=](const ReportTemplate& t) { return memo(t).rotation == 90; }},
        {"", "formatKind", 3, [=](const ReportTemplate& t) { return memo(t).format.kind == DisplayFormat::Currency; }},
        {"", "formatPattern", QStringLiteral("#,##0.00"),
         [=](const ReportTemplate& t) { return memo(t).format.pattern == QStringLiteral("#,##0.00"); }},
        {"", "totalsReset", 1, [=](const ReportTemplate& t) { return memo(t).totalsReset == TotalsReset::Group; }},
        {"", "textColor", QStringLiteral("#ff0000"),
         [=](const ReportTemplate& t) { return memo(t).textColor == QColor(Qt::red); }},
        {"", "backColor", QStringLiteral("#ffff00"),
         [=](const ReportTemplate& t) { return memo(t).backColor == QColor(Qt::yellow); }},
        {"", "underline", true, [=](const ReportTemplate& t) { return memo(t).font.underline; }},
        {"", "autoHeight", true, [=](const ReportTemplate& t) { return memo(t).autoHeight; }},
        {"", "lineSpacing", 1.5, [=](const ReportTemplate& t) { return memo(t).lineSpacing == 1.5; }},
        {"", "frameTopWidth", 0.5, [=](const ReportTemplate& t) { return memo(t).frame.sideWidthMm[FrameTop] == 0.5; }},
        {"", "frameBottomStyle", 2,
         [=](const ReportTemplate& t) { return memo(t).frame.sideStyle[FrameBottom] == int(LineStyle::Dash); }},
        {"", "shiftWithStretch", false, [=](const ReportTemplate& t) { return !memo(t).shiftWithStretch; }},
        // A bar code: every kind the engine draws can be picked.
        {"addBarcode", "barcodeType", QStringLiteral("gs1-128"),
         [=](const ReportTemplate& t) { return barcode(t).barcodeType == QStringLiteral("gs1-128"); }},
        {"", "textLayout", 1,
         [=](const ReportTemplate& t) { return barcode(t).textLayout == BarcodeTextLayout::Centered; }},
        {"", "quietZones", false, [=](const ReportTemplate& t) { return !barcode(t).quietZones; }},
    };
    for (const Edit& edit : edits) {
        // Names the property in any failure within this iteration.
        SCOPED_TRACE(edit.property);
        // Tests the first character, since an empty action is written as "".
        if (*edit.actionFirst)
            d.trigger(edit.actionFirst);
        setThroughEditor(d.designer, edit.property, edit.value);
        EXPECT_TRUE(edit.holds(report.reportTemplate())) << serializeTemplate(report.reportTemplate()).toStdString();
    }
    // What the inspector set is what a saved file keeps.
    const QByteArray edited = serializeTemplate(report.reportTemplate());
    // Parsing and serialising again must give the same bytes, so every member set here survives a
    // saved file.
    EXPECT_EQ(serializeTemplate(parseTemplate(edited)), edited);

    auto* types = d.designer.findChild<QComboBox*>(QStringLiteral("property_barcodeType"));
    ASSERT_NE(types, nullptr);
    // The combo offers exactly one entry per type in barcodeTypes().
    EXPECT_EQ(types->count(), int(barcodeTypes().size()));

    while (undo.index() > start)
        d.trigger("undo");
    EXPECT_EQ(serializeTemplate(report.reportTemplate()), original);
}

TEST(ReportDesigner, ShowsAPictureFromWhereverThePrintedReportReadsIt)
{
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QByteArray png = report::pngBytes(red);
    const struct {
        const char* name;
        QString source;
        QByteArray embedded;
    } cases[] = {
        {"kept in the template", QString(), png},
        {"a data: URL", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), {}},
        {"base64", QString::fromLatin1(png.toBase64()), {}},
    };
    // Each source gets its own report, template and designer; the band is band 0, so canvasPoint
    // uses it.
    for (const auto& c : cases) {
        Report report;
        ReportTemplate t;
        Band band;
        band.kind = BandKind::MasterData;
        band.name = QStringLiteral("MasterData1");
        band.height = 40;
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.name = QStringLiteral("Picture1");
        picture.x = 10, picture.y = 5, picture.width = 30, picture.height = 30;
        picture.source = c.source;
        picture.pictureData = c.embedded;
        band.objects.push_back(picture);
        t.bands.push_back(band);
        report.setReportTemplate(t);
        DesignerDriver d(report);
        auto* view = d.designer.findChild<QGraphicsView*>(QStringLiteral("canvas"));
        // Centres the view on the picture's middle so both sampled points are inside the grabbed
        // viewport.
        view->centerOn(view->mapToScene(d.designer.canvasPoint(0, QPointF(25, 20))));
        const QImage canvas = view->viewport()->grab().toImage();
        // Kept in proportion: red across the middle of its box, not at its top.
        EXPECT_EQ(canvas.pixelColor(d.designer.canvasPoint(0, QPointF(25, 20))), QColor(Qt::red)) << c.name;
        EXPECT_NE(canvas.pixelColor(d.designer.canvasPoint(0, QPointF(25, 7))), QColor(Qt::red)) << c.name;
    }
}
