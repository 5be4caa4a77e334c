/*
 * Drives the preview and designer windows against a Report: paging, zoom and text search in the
 * preview, and object edits, host hooks and the save-on-close question in the designer. Both
 * windows are built on a ReportWindows that wraps the Report. Its designerHooks let the test stand
 * in for the host's menu and save handling.
 */
#include "report/Report.h"
#include "report/TemplateFile.h"
#include "report/designer/ReportDesigner.h"
#include "report/designer/ReportPreview.h"
#include "report/designer/ReportWindows.h"

#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Three 200 mm bands, no two of which share a page, so preparing gives three pages. Each memo
// prints Page followed by its page number.
ReportTemplate threePageTemplate()
{
    ReportTemplate t;
    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 200, {}, false, {}};
    ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.width = 50, memo.height = 10;
    memo.text = QStringLiteral("Page [Page]");
    title.objects.push_back(memo);
    // The copies keep the memo's size and text; only the band kind and memo name change, so Memo1
    // to Memo3 stay unique.
    Band second = title;
    second.kind = BandKind::ReportSummary;
    second.objects[0].name = QStringLiteral("Memo2");
    Band third = second;
    third.objects[0].name = QStringLiteral("Memo3");
    t.bands = {title, second, third};
    return t;
}

}  // namespace

TEST(ReportWindows, PreviewNavigatesAndZooms)
{
    Report report;
    report.setReportTemplate(threePageTemplate());
    report.prepareReport();
    ASSERT_EQ(report.preparedReport().pages.size(), 3u);
    ReportWindows windows(report);
    ReportPreview preview(windows);
    EXPECT_EQ(preview.pageCount(), 3);
    // goToPage clamps: 7 stays on the last page, 2, and -1 goes to the first page.
    preview.goToPage(2);
    EXPECT_EQ(preview.pageIndex(), 2);
    preview.goToPage(7);
    EXPECT_EQ(preview.pageIndex(), 2);
    preview.goToPage(-1);
    EXPECT_EQ(preview.pageIndex(), 0);
    const QLabel* canvas = preview.findChild<QLabel*>(QStringLiteral("canvas"));
    ASSERT_NE(canvas, nullptr);
    preview.setZoom(1.0);
    EXPECT_EQ(canvas->pixmap().width(), 794);  // A4 at 96 dpi
    // zoomIn steps from 1.0 to 1.25. 210 mm at 120 dpi is about 992 pixels.
    preview.zoomIn();
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.25);
    EXPECT_EQ(canvas->pixmap().width(), 992);  // at 120 dpi

    preview.goToPage(0);
    // Search ignores case, starts after the current page and moves there on a hit. From page 2,
    // Page is next found on page 0. With no hit, it returns -1 and stays on the current page.
    EXPECT_EQ(preview.findText(QStringLiteral("page 3")), 2);
    EXPECT_EQ(preview.pageIndex(), 2);
    EXPECT_EQ(preview.findText(QStringLiteral("Page")), 0);  // wraps around from the last page
    EXPECT_EQ(preview.findText(QStringLiteral("absent")), -1);
    EXPECT_EQ(preview.pageIndex(), 0);
}

TEST(ReportWindows, DesignerEditsObjectsAndHandsSaveAndMenusToTheHost)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.rmf"));
    saveTemplateFile(threePageTemplate(), path);
    Report report;
    int menus = 0, saves = 0;
    ReportWindows windows(report);
    // The menu hook runs once, while the designer is being constructed.
    windows.designerHooks().extendMenu = [&](QMenuBar& bar, Report&, QWidget*) {
        ++menus;
        bar.addMenu(QString::fromUtf8("模板市场"))->addAction(QString::fromUtf8("选择模板"));
    };
    // The save hook takes over saving and writes the template back under its own file name.
    windows.designerHooks().saveTemplate = [&](Report& r, QWidget*) {
        ++saves;
        r.saveToFile(r.fileName());
        return true;
    };
    ReportDesigner designer(windows);
    EXPECT_EQ(menus, 1);
    bool found = false;
    for (QAction* a : designer.menuBar()->actions())
        found |= a->text() == QString::fromUtf8("模板市场");
    EXPECT_TRUE(found);

    ASSERT_TRUE(designer.openFile(path));
    EXPECT_EQ(report.fileName(), path);
    // The edit goes to the Report's template directly, and the designer is then told to reload its
    // object list.
    report.findObject(QStringLiteral("Memo2"))->text = QString::fromUtf8("总计");
    designer.reloadObjects();
    EXPECT_TRUE(designer.save());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(loadTemplateFile(path).findObject(QStringLiteral("Memo2"))->text, QString::fromUtf8("总计"));
    EXPECT_FALSE(designer.openFile(dir.filePath(QStringLiteral("missing.rmf"))));

    // Closing with changes offers to save them.
    int answer = QMessageBox::Cancel, asked = 0;
    designer.setSaveQuestion([&] {
        ++asked;
        return answer;
    });
    designer.setModified(true);
    // Cancel leaves the changes unsaved and the designer still modified. Yes then saves through
    // the hook and clears the flag.
    designer.reject();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(designer.isModified());
    answer = QMessageBox::Yes;
    designer.reject();
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(designer.isModified());
    designer.reject();  // nothing changed: no question
    EXPECT_EQ(asked, 2);
}
