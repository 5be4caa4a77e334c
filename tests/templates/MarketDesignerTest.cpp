// What the market adds to the designer: texts from a market result, the save
// command that uploads titled templates and names untitled ones, and the menu.

#include "common/Codec.h"
#include "doubles/RecordingDialogs.h"
#include "report/Report.h"
#include "report/designer/ReportWindows.h"
#include "support/LocalHttpServer.h"
#include "support/OwnLoopbackServer.h"
#include "support/PdfTools.h"
#include "support/TestSupport.h"
#include "templates/MarketChoice.h"
#include "templates/MarketDesignerHooks.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <mutex>
#include <thread>

using namespace test_support;

namespace {

// Each test gets a local HTTP server whose update.php records each upload, a template folder
// Report/100 under a temporary folder, and a report whose context names group 100, key K1 and that
// folder. save() runs SaveTemplate with the name prompt replaced by nameAnswer, so a test sets
// nameAnswer, or resets it to mean cancel, before saving.
class DesignerSave : public ::testing::Test {
protected:
    // Guards uploads, since the upload handler may run on another thread than the test that reads
    // it.
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> uploads;  // query, body
    LocalHttpServer server{[this](httplib::Server& s) {
        s.Post("/rm/update.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> guard(lock);
            uploads.emplace_back(req.get_param_value("user_key") + "|" + req.get_param_value("file_id") + "|" +
                                     req.get_param_value("file_name"),
                                 req.body);
            // This reply body is what the host must show as its message; the first test expects
            // exactly this text and caption.
            res.set_content("已收到", "text/plain; charset=utf-8");
        });
        // Answers only after the host should have given up on it.
        s.Post("/rm/late.php", [](const httplib::Request&, httplib::Response& res) {
            // The late test expects no message at all, so the host must give up before these
            // fourteen seconds end.
            std::this_thread::sleep_for(std::chrono::seconds(14));
            res.set_content("迟到的回答", "text/plain; charset=utf-8");
        });
    }};
    QTemporaryDir dir;
    QString folder = dir.filePath("Report/100");
    RecordingDialogs dialogs;
    report::Report report;
    // Only the upload address is set here; tests that need another target replace
    // settings.uploadAddress.
    MarketSettings settings{QString(), "", server.base() + "rm/update.php"};
    std::optional<QString> nameAnswer;

    void SetUp() override
    {
        QDir().mkpath(folder);
        // The context supplies what the upload query carries: 100 arrives as file_id and K1 as
        // user_key, as the first test checks.
        report.context() = {QStringLiteral("100"), QStringLiteral("K1"), folder};
    }
    bool save()
    {
        return SaveTemplate(report, dialogs, settings, nullptr, [this](QWidget*) { return nameAnswer; });
    }
};

}  // namespace

TEST_F(DesignerSave, MarketTextsChangeTheirMemosBeforeTheSavedFileIsUploaded)
{
    const QString file = folder + "/receipt58.rmf";
    writeFile(file, readFile(examplesTemplatesFolder() + "receipt58.rmf"));
    ASSERT_TRUE(report.loadFromFile(file));
    // Line breaks separate entries unless the entry is quoted.
    const auto choice = ReadMarketChoice(
        "qorv://moban/?mbbt=x&VCL_0=Memo1&%22T_0=%E6%80%BB%E8%AE%A1%0D%0A2%22&VCL_1=NoSuch&T_1=y");
    ASSERT_TRUE(choice);
    ApplyMarketTexts(report, *choice);
    EXPECT_EQ(report.findObject("Memo1")->text, QString::fromUtf8("总计\n2"));

    ASSERT_TRUE(save());
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].first, "K1|100|receipt58.rmf");
    EXPECT_EQ(QByteArray::fromStdString(uploads[0].second), readFile(file)) << "the upload is the saved file";
    EXPECT_TRUE(readFile(file).contains(QString::fromUtf8("总计").toUtf8()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("已收到"));
    EXPECT_EQ(dialogs.messages[0].caption, QString::fromUtf8("系统提示"));
}

TEST_F(DesignerSave, AnUploadNeverReachesAServerOfTheHostItself)
{
    // OwnLoopbackServer counts requests to a port the host itself listens on; the save must send
    // it none yet still return true.
    OwnLoopbackServer own;
    ASSERT_TRUE(own.isRunning());
    const QString file = folder + "/receipt58.rmf";
    writeFile(file, readFile(examplesTemplatesFolder() + "receipt58.rmf"));
    ASSERT_TRUE(report.loadFromFile(file));
    settings.uploadAddress = own.base() + "rm/update.php";
    EXPECT_TRUE(save()) << "the file is saved all the same";
    EXPECT_EQ(own.requests(), 0);
    EXPECT_TRUE(dialogs.messages.empty()) << "no answer, nothing to show";
}

TEST_F(DesignerSave, AServiceThatDoesNotAnswerInTimeIsGivenUpAndItsLateAnswerNeverShown)
{
    const QString file = folder + "/receipt58.rmf";
    writeFile(file, readFile(examplesTemplatesFolder() + "receipt58.rmf"));
    ASSERT_TRUE(report.loadFromFile(file));
    settings.uploadAddress = server.base() + "rm/late.php";
    EXPECT_TRUE(save()) << "the file is saved all the same";
    EXPECT_TRUE(dialogs.messages.empty()) << "an upload given up shows nothing";
}

TEST_F(DesignerSave, AnUntitledReportIsNamedAndSavedInTheTemplateFolderWithoutUpload)
{
    // A new template has no file name, so saving goes through the name prompt and writes under the
    // context's folder.
    report.newTemplate();
    nameAnswer = QString::fromUtf8("小票");
    ASSERT_TRUE(save());
    EXPECT_TRUE(QFileInfo::exists(folder + QString::fromUtf8("/小票.rmf")));
    EXPECT_TRUE(uploads.empty());

    // nameAnswer is still the same name, so the file now exists; with no yesNoAnswers given, the
    // overwrite question is answered No.
    report.newTemplate();
    EXPECT_FALSE(save()) << "an existing name answered No is not saved";
    EXPECT_EQ(dialogs.questions.size(), 1u);

    // Names with a path separator are refused with a message before any file is written; the check
    // below shows nothing was written beside the group folder.
    for (const char* bad : {"../x", "a/b"}) {
        dialogs.messages.clear();
        nameAnswer = QString::fromUtf8(bad);
        EXPECT_FALSE(save()) << bad;
        ASSERT_EQ(dialogs.messages.size(), 1u) << bad;
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("模板名称无效"));
        EXPECT_EQ(dialogs.messages[0].caption, QString::fromUtf8("系统提示"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Report/x.rmf")));
    // An empty optional from the prompt stands for cancelling.
    nameAnswer.reset();
    EXPECT_FALSE(save()) << "a cancelled name saves nothing";
}

TEST_F(DesignerSave, ATemplateThatCannotBeWrittenIsToldAndNeitherUploadedNorTakenForSaved)
{
    const QString file = folder + "/receipt58.rmf";
    writeFile(file, readFile(examplesTemplatesFolder() + "receipt58.rmf"));
    ASSERT_TRUE(report.loadFromFile(file));
    // Removing the folder makes the write fail; the message must name the file's path.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(save());
    EXPECT_TRUE(uploads.empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(file)) << dialogs.messages[0].text.toStdString();

    report.newTemplate();
    nameAnswer = QString::fromUtf8("小票");
    EXPECT_FALSE(save()) << "an untitled one named into a folder that is gone";
    // The second failure adds one more message, so the untitled path reports a write error as
    // well.
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(DesignerSave, TheHooksAddTheMarketMenuAndTakeOverSave)
{
    // The hooks are called on a plain widget and menu bar; the Help menu is given the object name
    // helpMenu before extendMenu runs and must be hidden afterwards.
    report::ReportWindows windows(report);
    InstallMarketHooks(windows, dialogs, settings);
    ASSERT_TRUE(windows.designerHooks().extendMenu);
    ASSERT_TRUE(windows.designerHooks().saveTemplate);
    QWidget designer;
    QMenuBar bar(&designer);
    QMenu* help = bar.addMenu(QStringLiteral("Help"));
    help->menuAction()->setObjectName(QStringLiteral("helpMenu"));
    windows.designerHooks().extendMenu(bar, report, &designer);
    EXPECT_FALSE(help->menuAction()->isVisible());
    QAction* market = bar.findChild<QAction*>(QStringLiteral("chooseTemplate"));
    ASSERT_TRUE(market);
    EXPECT_EQ(market->text(), QString::fromUtf8("选择模板"));
    // The market menu is appended as the bar's last action, after Help.
    EXPECT_EQ(bar.actions().last()->text(), QString::fromUtf8("模板市场"));
}
