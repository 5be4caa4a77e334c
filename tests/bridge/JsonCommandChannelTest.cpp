// The envelope of the JSON command channel, without a browser: which texts are
// chunks, commands or messages for the cashier, and what reaches the dispatch.

#include "bridge/CommandBuffer.h"
#include "bridge/JsonCommandChannel.h"
#include "common/Codec.h"
#include "doubles/RecordingDialogs.h"
#include "platform/dialogs/QtDialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using test_support::gbk;

namespace {

struct Channel {
    CommandBuffer buffer;
    RecordingDialogs dialogs;
    std::vector<std::string> commands;  // each dispatched object, dumped as UTF-8
    std::function<void(const nlohmann::ordered_json&)> onCommand;
    JsonCommandChannel channel{buffer, dialogs, [this](const nlohmann::ordered_json& object) {
                                   commands.push_back(object.dump());
                                   if (onCommand)
                                       onCommand(object);
                               }};

    void send(const std::string& ansi) { channel.processEnvelopeText(ansi); }
    void sendUtf8(const char* utf8) { send(gbk(utf8)); }
};

}  // namespace

TEST(JsonCommandChannel, SortsTextsByTheFourKeywordsInOrder)
{
    const struct {
        const char* text;
        const char* bufferBefore;
        const char* bufferAfter;
        const char* command;  // dispatched object, or nullptr
        const char* message;  // text of the message box, or nullptr
    } cases[] = {
        {"cmd_begin", "old", "", nullptr, nullptr},
        {"cmd_list=abc", "x", "xabc", nullptr, nullptr},
        // The keyword may stand anywhere; nine characters are cut whatever they are.
        {"1234cmd_list=zz", "", "ist=zz", nullptr, nullptr},
        // A single command whose JSON holds "cmd_list=" is only a chunk.
        {R"(cmd_body={"cmd":"cmd_list=1"})", "", R"({"cmd":"cmd_list=1"})", nullptr, nullptr},
        {R"(cmd_body={"cmd":"close"})", "keep", "keep", R"({"cmd":"close"})", nullptr},
        {R"(cmd_end)", R"(cmd_body={"a":"1"})", R"(cmd_body={"a":"1"})", R"({"a":"1"})", nullptr},
        {"cmd_end", "", "", nullptr, ""},
        {"cmd_end", "no keyword", "no keyword", nullptr, "no keyword"},
        // "cmd_body=" after other text: the first nine characters go, the rest is no JSON.
        {R"(abc cmd_body={"a":"1"})", "", "", nullptr, nullptr},
        {R"(123456789{"b":"cmd_body="})", "", "", R"({"b":"cmd_body="})", nullptr},
        {"cmd_begin ", "b", "b", nullptr, "cmd_begin "},
        {"CMD_BEGIN", "b", "b", nullptr, "CMD_BEGIN"},
        {"Cmd_End", "", "", nullptr, "Cmd_End"},
        {"hello 你好", "", "", nullptr, "hello 你好"},
        {"", "", "", nullptr, ""},
        // Invalid JSON, a non-object and a truncated text are dropped without a word.
        {"cmd_body={", "", "", nullptr, nullptr},
        {"cmd_body=[1,2]", "", "", nullptr, nullptr},
        {"cmd_body=\"text\"", "", "", nullptr, nullptr},
        {"cmd_body=", "", "", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Channel ch;
        ch.buffer.append(gbk(c.bufferBefore));
        ch.sendUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ch.buffer.text(), gbk(c.bufferAfter));
        if (c.command) {
            ASSERT_EQ(ch.commands.size(), 1u);
            EXPECT_EQ(ch.commands[0], c.command);
        } else {
            EXPECT_TRUE(ch.commands.empty());
        }
        if (c.message) {
            ASSERT_EQ(ch.dialogs.messages.size(), 1u);
            EXPECT_EQ(ch.dialogs.messages[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(ch.dialogs.messages[0].caption, QStringLiteral("系统提示"));
            EXPECT_EQ(ch.dialogs.messages[0].icon, Dialogs::Icon::Information);
        } else {
            EXPECT_TRUE(ch.dialogs.messages.empty());
        }
    }
}

TEST(JsonCommandChannel, JoinsChunksBeforeLookingForTheKeywordAndRepeatsOnSecondEnd)
{
    Channel ch;
    ch.send("cmd_begin");
    ch.send("cmd_list=cmd_bo");
    ch.sendUtf8(R"(cmd_list=dy={"cmd":"写ini","值":"中文"})");
    ch.send("cmd_end");
    ch.send("cmd_end");
    ASSERT_EQ(ch.commands.size(), 2u);
    EXPECT_EQ(ch.commands[0], R"({"cmd":"写ini","值":"中文"})");
    EXPECT_EQ(ch.commands[1], ch.commands[0]);
    // Chunks without a new "cmd_begin" add to what is there.
    ch.send("cmd_list=x");
    EXPECT_EQ(ch.buffer.text(), gbk(R"(cmd_body={"cmd":"写ini","值":"中文"}x)"));
}

TEST(JsonCommandChannel, ACommandPastTheBufferCapIsGivenUpWithOneBoxAndTheNextBeginStartsClean)
{
    Channel ch;
    const std::string head = R"(cmd_body={"cmd":"long","data":")";
    const std::string tail = R"("})";
    const std::string data(CommandBuffer::kMaxBytes - head.size() - tail.size(), 'x');
    auto sendLong = [&](const std::string& extra) {
        ch.send("cmd_begin");
        ch.send("cmd_list=" + head);
        ch.send("cmd_list=" + data);
        ch.send("cmd_list=" + extra + tail);
        if (!extra.empty())
            ch.send("cmd_list=more after the cap");
        ch.send("cmd_end");
        ch.send("cmd_end");
    };
    sendLong("");  // exactly at the cap: runs, and runs again on the second end
    ASSERT_EQ(ch.commands.size(), 2u);
    EXPECT_EQ(ch.commands[0].size(), CommandBuffer::kMaxBytes - std::string("cmd_body=").size());
    ch.commands.clear();
    EXPECT_TRUE(ch.dialogs.messages.empty());

    sendLong("x");  // one byte over
    EXPECT_TRUE(ch.commands.empty());
    ASSERT_EQ(ch.dialogs.messages.size(), 1u);
    EXPECT_EQ(ch.dialogs.messages[0].text, QStringLiteral("命令过长，已放弃"));
    EXPECT_EQ(ch.dialogs.messages[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(ch.dialogs.messages[0].icon, Dialogs::Icon::Information);
    EXPECT_LT(ch.buffer.text().capacity(), size_t(1) << 20);  // the given-up text no longer holds memory

    ch.send("cmd_begin");
    ch.send(R"(cmd_list=cmd_body={"cmd":"next"})");
    ch.send("cmd_end");
    EXPECT_EQ(ch.commands, std::vector<std::string>{R"({"cmd":"next"})"});
    EXPECT_EQ(ch.dialogs.messages.size(), 1u);
}

TEST(JsonCommandChannel, AFailingCommandEndsSilentlyAndKeepsItsEffects)
{
    Channel ch;
    int steps = 0;
    ch.onCommand = [&](const nlohmann::ordered_json& object) {
        ++steps;
        (void)object.at("missing").get<std::string>();  // throws like a failing read
        ++steps;
    };
    ch.send(R"(cmd_body={"cmd":"x"})");
    ch.onCommand = [&](const nlohmann::ordered_json&) { throw std::runtime_error("inside the command"); };
    ch.send(R"(cmd_body={"cmd":"y"})");
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(ch.commands.size(), 2u);
    EXPECT_TRUE(ch.dialogs.messages.empty());
}

TEST(JsonCommandChannel, ACommandThatStartsANewChunkedCommandDoesNotDisturbItsOwnText)
{
    Channel ch;
    ch.buffer.append(R"(cmd_body={"n":"1"})");
    ch.onCommand = [&](const nlohmann::ordered_json&) {
        if (ch.commands.size() == 1) {
            ch.send("cmd_begin");  // e.g. a local request while a box of this command is open
            ch.send("cmd_list=cmd_body={\"n\":\"2\"}");
            ch.send("cmd_end");
        }
    };
    ch.send("cmd_end");
    EXPECT_EQ(ch.commands, (std::vector<std::string>{R"({"n":"1"})", R"({"n":"2"})"}));
}

TEST(JsonCommandChannel, CharactersOutsideTheCodePageArriveAsQuestionMarks)
{
    Channel ch;
    ch.send(codec::utf16ToAnsi(QStringLiteral("cmd_body={\"a\":\"x😀y\"}")));
    ASSERT_EQ(ch.commands.size(), 1u);
    EXPECT_EQ(ch.commands[0], R"({"a":"x?y"})");
}

TEST(JsonCommandChannel, APlainMessageIsShownAsWrittenNotAsMarkup)
{
    CommandBuffer buffer;
    QtDialogs dialogs;
    JsonCommandChannel channel(buffer, dialogs, [](const nlohmann::ordered_json&) {});
    const QString text = QStringLiteral("<b></b>");
    int shownWidth = -1;
    int textWidth = 0;
    // Reads the open box and closes it, so the test never waits on a person.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shownWidth = label->sizeHint().width();
            textWidth = label->fontMetrics().horizontalAdvance(text);
        }
        box->accept();
    });
    closer.start(20);
    channel.processEnvelopeText(text.toStdString());
    EXPECT_GE(shownWidth, textWidth);
    EXPECT_GT(textWidth, 0);
}
