/*
 * Checks the report host's nine user functions, both called directly and through template
 * expressions. Direct calls take and return byte strings in the ANSI code page: gbk(...) builds
 * them (six bytes for three Chinese characters), and utf8 turns results back into UTF-8 for
 * comparison. Byte-based functions count bytes, not characters. Evaluation runs an expression
 * against the host's expression environment, so name lookup, argument handling and conversion
 * failures follow the same path a template uses. QR code pictures are checked by decoding the
 * written bitmaps with zbarimg.
 */
#include "common/Codec.h"
#include "report/ExpressionEvaluator.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"
#include "reporthost/ReportHost.h"
#include "reporthost/ReportUserFunctions.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using test_support::gbk;
namespace fn = report_functions;

namespace {

// Converts an ANSI result back to UTF-8 so it can be compared with the UTF-8 literals below.
std::string utf8(const std::string& ansi) { return codec::ansiToUtf8(ansi); }

// Evaluates an expression the way a template would, through the report host.
struct Evaluation {
    QTemporaryDir dir;
    ReportHost reportHost{dir.path().toStdString()};

    // A new evaluator is built for each call over the host's environment, so variables set in
    // ReportVariables::global() are visible. Failures leave as ReportError exceptions.
    QString operator()(const QString& expression)
    {
        report::ExpressionEvaluator evaluator(reportHost.report().expressionEnvironment());
        return evaluator.evaluate(expression).toText();
    }
};

// --raw prints only the decoded data and -q suppresses status lines; trimmed drops the trailing
// newline. On timeout the marker text is returned, which matches no expected value.
QString decodeQr(const QString& path)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    if (!zbar.waitForFinished(20000))
        return QStringLiteral("<zbarimg timed out>");
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

}  // namespace

// Worked values: 10.05 writes the zero jiao as 零 between 元 and 伍分. 0.125 rounds to 13 fen (壹角叁分).
// 100000000 keeps 零 before 元.
TEST(ReportUserFunctions, MoneyCnGivesTheWorkedValues)
{
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {0.5, "伍角整"},
        {10.05, "壹拾元零伍分"},
        {100000000, "壹亿零元整"},
        {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
        {0, "零元整"},
        {-3, "负叁元整"},
        {1001, "壹仟零壹元整"},
        {10000.01, "壹万元零壹分"},
        {205000.5, "贰拾万伍仟元伍角整"},
        {0.125, "壹角叁分"},
        {12.5, "壹拾贰元伍角整"},
        {1234567890123, "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元整"},
        {12345678901234, "壹贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万壹仟贰佰叁拾肆元整"},
        // 2^210: sixty-six digits once multiplied by 100, every one of them written.
        {std::ldexp(1.0, 210), "壹陆肆伍伍零肆伍伍柒叁贰壹贰零陆零肆贰壹伍肆玖陆玖壹捌贰伍伍柒叁伍零伍零肆玖捌贰柒叁伍"
                               "捌陆伍陆叁叁伍柒玖万捌仟陆佰叁拾叁亿肆仟捌佰陆拾万玖仟零贰拾肆元整"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8(fn::MoneyCn(c.amount)), c.words) << c.amount;
    // An amount that is no number fails like an unreadable one.
    for (double amount : {HUGE_VAL, -HUGE_VAL, std::nan(""), 1e307})
        EXPECT_THROW(fn::MoneyCn(amount), report::ReportError) << amount;
}

// intTOcn takes the byte at the 1-based position and writes its digit in words. In "2024",
// positions 1 and 3 give 贰 and 2 gives 零. Position 0 or 5 is out of range and a non-digit byte
// gives empty text.
TEST(ReportUserFunctions, ByteFunctionsCountCodePageBytes)
{
    const std::string chinese = gbk("一二三");  // six bytes
    EXPECT_EQ(fn::intTOcn("2024", 3), gbk("贰"));
    EXPECT_EQ(fn::intTOcn("2024", 1), gbk("贰"));
    EXPECT_EQ(fn::intTOcn("2024", 2), gbk("零"));
    EXPECT_EQ(fn::intTOcn("2024", 5), "");
    EXPECT_EQ(fn::intTOcn("2024", 0), "");
    EXPECT_EQ(fn::intTOcn("20a4", 3), "");
    // The two-byte character fills positions 1 and 2, so position 3 is the ASCII '2'.
    EXPECT_EQ(fn::intTOcn(gbk("一2"), 3), gbk("贰"));  // the Chinese character takes bytes 1 and 2

    // copy_left and copy_right count bytes: a count past the length gives the whole text, and zero
    // or negative gives empty text.
    EXPECT_EQ(fn::copy_left("abcdef", 2), "ab");
    EXPECT_EQ(fn::copy_right("abcdef", 2), "ef");
    EXPECT_EQ(fn::copy_left("abcdef", 10), "abcdef");
    EXPECT_EQ(fn::copy_right("abcdef", 10), "abcdef");
    EXPECT_EQ(fn::copy_left("abcdef", 0), "");
    EXPECT_EQ(fn::copy_right("abcdef", -1), "");
    EXPECT_EQ(fn::copy_left(chinese, 4), gbk("一二"));
    EXPECT_EQ(fn::copy_right(chinese, 2), gbk("三"));
    // Three bytes of the six-byte text cut a character in half; the count is not adjusted to a
    // character boundary.
    EXPECT_EQ(fn::copy_left(chinese, 3), chinese.substr(0, 3));  // half a character
    EXPECT_EQ(fn::copy_left(chinese, 3).size(), 3u);

    // INI returns the text between the first start marker and the following end marker. An empty
    // marker, a missing marker, or an end that comes before the start gives empty text. With
    // "[a][b]" only the first pair is used.
    const struct {
        const char *text, *start, *end, *result;
    } ini[] = {
        {"a[b]c", "[", "]", "b"},   {"k=v;", "=", ";", "v"},   {"|x|", "|", "|", ""},
        {"abc", "", "c", ""},       {"abc", "a", "", ""},      {"abc", "x", "c", ""},
        {"名=值;", "=", ";", "值"}, {"[a][b]", "[", "]", "a"}, {"ab]c[d", "[", "]", ""},
    };
    for (const auto& c : ini)
        EXPECT_EQ(fn::INI(gbk(c.text), gbk(c.start), gbk(c.end)), gbk(c.result)) << c.text << " " << c.start << c.end;
}

TEST(ReportUserFunctions, CharacterFunctions)
{
    // Only ASCII letters and digits are removed; punctuation, spaces and Chinese characters stay.
    EXPECT_EQ(fn::DelIntOrZiMu(gbk("A1号B2桌")), gbk("号桌"));
    EXPECT_EQ(fn::DelIntOrZiMu(gbk("x-9_y 号")), gbk("-_ 号"));
    // Replacement repeats until the searched text is gone: "aabb" → "ab" → "". An empty search
    // text returns the input unchanged.
    EXPECT_EQ(fn::replacing("aabb", "ab", ""), "");
    EXPECT_EQ(fn::replacing("aabb", "", "x"), "aabb");
    // 一一二二 holds 一二 once in the middle; replacing it gives 一三二, where the pattern no longer
    // occurs.
    EXPECT_EQ(fn::replacing(gbk("一一二二"), gbk("一二"), gbk("三")), gbk("一三二"));
    EXPECT_EQ(fn::replacing("abcabc", "b", "x"), "axcaxc");
    // A replacement holding the searched text would never end.
    EXPECT_THROW(fn::replacing("abab", "a", "aa"), report::ReportError);
    EXPECT_THROW(fn::replacing("aa", "a", "a"), report::ReportError);
    EXPECT_EQ(fn::replacing("bbb", "a", "aa"), "bbb");
    // Longer replacements may cascade and still end, doubling the text as often
    // as it has leading letters...
    EXPECT_EQ(fn::replacing("aaab", "ab", "bba"), "bbbbbbbbaaa");
    EXPECT_EQ(fn::replacing(std::string(15, 'a') + "b", "ab", "bba"), std::string(1 << 15, 'b') + std::string(15, 'a'));
    // ...until the text would pass a million characters, or grow without end
    // though the searched text is not in them.
    EXPECT_THROW(fn::replacing(std::string(20, 'a') + "b", "ab", "bba"), report::ReportError);
    EXPECT_THROW(fn::replacing("aab", "ab", "bbaa"), report::ReportError);
    EXPECT_THROW(fn::replacing("baa", "ba", "aabb"), report::ReportError);
    // Bytes of a double-byte character never match across characters.
    EXPECT_EQ(fn::replacing(gbk("亿万"), "\xda\xcd", "X"), gbk("亿万"));
}

TEST(ReportUserFunctions, CreateIdIsPrefixTimeAndEightDigits)
{
    // The stamp format is fixed-width, so plain string comparison orders these times correctly.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
    const std::string id = fn::Create_ID("");
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
    // An ID with an empty prefix is 20 digits: a 12-digit yyMMddHHmmss stamp followed by eight
    // more digits.
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{20}$")).match(QString::fromStdString(id)).hasMatch()) << id;
    const QString stamp = QString::fromStdString(id.substr(0, 12));
    EXPECT_TRUE(stamp >= before && stamp <= after) << id;
    // A prefix is placed in front of the 20 digits, so "P" gives 21 characters.
    EXPECT_EQ(fn::Create_ID("P").substr(0, 1), "P");
    EXPECT_EQ(fn::Create_ID("P").size(), 21u);
    EXPECT_NE(fn::Create_ID(""), fn::Create_ID(""));
}

TEST(ReportUserFunctions, TemplatesCallThemThroughTheHost)
{
    Evaluation eval;
    // Globals from other tests are cleared so that only the three variables set here exist.
    report::ReportVariables::global().clear();
    report::ReportVariables::global().set(QStringLiteral("_total"), QStringLiteral("12.5"));
    report::ReportVariables::global().set(QStringLiteral("_name"), QString::fromUtf8("A1号B2桌"));
    report::ReportVariables::global().set(QStringLiteral("_empty"), QString());
    const struct {
        const char *expression, *result;
    } cases[] = {
        {"MoneyCn(_total)", "壹拾贰元伍角整"},
        {"moneycn(_total * 2)", "贰拾伍元整"},  // name in another case, argument evaluated
        {"MONEYCN(100000000)", "壹亿零元整"},
        {"copy_left(_name, 4)", "A1号"},
        {"copy_right('abcdef', 2)", "ef"},
        {"intTOcn('2024', 3)", "贰"},
        {"DelIntOrZiMu(_name)", "号桌"},
        {"replacing('aabb', ab, )", ""},            // written texts, not evaluated
        {"replacing('a-b-c', '-', '+')", "a+b+c"},  // a quoted literal stands for its content
        {"INI('k=v;', =, ;)", "v"},
        {"INI('a[b]c', '[', ']')", "b"},
        {"copy_left(MoneyCn(_total), 4)", "壹拾"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expression)), QString::fromUtf8(c.result)) << c.expression;

    EXPECT_EQ(eval(QStringLiteral("Create_ID(\"\")")).size(), 20);
    EXPECT_TRUE(eval(QStringLiteral("Create_ID(T)")).startsWith('T'));
    // Conversions that fail stop the evaluation.
    EXPECT_THROW(eval(QStringLiteral("MoneyCn(_empty)")), report::ReportError);
    // 1e308 × 10 overflows to infinity, and infinity minus infinity is NaN; both are refused like
    // the direct calls.
    report::ReportVariables::global().set(QStringLiteral("_huge"), QStringLiteral("1e308"));
    EXPECT_THROW(eval(QStringLiteral("MoneyCn(_huge * 10)")), report::ReportError);
    EXPECT_THROW(eval(QStringLiteral("MoneyCn(_huge * 10 - _huge * 10)")), report::ReportError);
    EXPECT_THROW(eval(QStringLiteral("copy_left('abc', 1+1)")), report::ReportError);
    EXPECT_THROW(eval(QStringLiteral("NoSuchFunction(1)")), report::ReportError);
}

// Registration order fixes each function's index. parameterKinds has one letter per parameter: "N"
// for MoneyCn's one Double, "SSS" for replacing's three texts.
TEST(ReportUserFunctions, RegistersTheNineFunctionsInOrder)
{
    QTemporaryDir dir;
    ReportHost reportHost(dir.path().toStdString());
    const auto& functions = reportHost.report().userFunctions();
    ASSERT_EQ(functions.size(), 9u);
    QStringList names;
    for (const auto& f : functions)
        names << f.name;
    EXPECT_EQ(names, QStringList({"MoneyCn", "copy_left", "copy_right", "intTOcn", "Create_ID", "CreateQRCode",
                                  "DelIntOrZiMu", "replacing", "INI"}));
    EXPECT_EQ(functions[0].description, QString::fromUtf8(" MoneyCn(mmje: Double):string;|小写金额转大写的函数"));
    EXPECT_EQ(functions[0].parameterKinds, QStringLiteral("N"));
    EXPECT_EQ(functions[5].category, QString::fromUtf8("二维码"));
    EXPECT_EQ(functions[7].parameterKinds, QStringLiteral("SSS"));
}

TEST(ReportUserFunctions, CreateQRCodeWritesDecodableBitmapsInTheJobFolder)
{
    Evaluation eval;
    // Pictures are written under tmp_code/<printJobId> in the host's folder, so the job ID fixes
    // the folder checked below.
    eval.reportHost.printJobId = "23120114000012345678";
    const std::string first = eval.reportHost.createQRCode("NO20231201-0001");
    const QString second = eval(QString::fromUtf8("CreateQRCode('订单 42')"));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.isEmpty());
    // The direct call returns an ANSI path; the expression returns a QString. The ANSI path is
    // converted so both can be compared.
    const QString firstPath = codec::ansiToUtf16(first);
    EXPECT_NE(firstPath, second);
    const QString folder = QDir(eval.dir.path()).filePath(QStringLiteral("tmp_code/23120114000012345678"));
    EXPECT_EQ(QFileInfo(firstPath).absolutePath(), folder);
    EXPECT_EQ(QFileInfo(second).absolutePath(), folder);
    EXPECT_TRUE(firstPath.endsWith(QLatin1String(".bmp")));
    // "BM" is the first two bytes of a bitmap file.
    EXPECT_EQ(test_support::readFile(firstPath).left(2), QByteArray("BM"));
    EXPECT_EQ(decodeQr(firstPath), QStringLiteral("NO20231201-0001"));
    // The Chinese text and the space come back unchanged from the decoded picture.
    EXPECT_EQ(decodeQr(second), QString::fromUtf8("订单 42"));
}

TEST(ReportUserFunctions, CreateQRCodeGivesEmptyTextWhenNoPictureCanBeWritten)
{
    QTemporaryDir dir;
    // A file named tmp_code blocks the picture folder from being created.
    test_support::writeFile(dir.filePath("tmp_code"), "a file where the folder should be");
    ReportHost reportHost(dir.path().toStdString());
    reportHost.printJobId = "job";
    // Failing to write the picture gives empty text, not an exception.
    EXPECT_EQ(reportHost.createQRCode("x"), "");
    EXPECT_FALSE(reportHost.outQRCode("", 4, 1, 10, dir.filePath("empty.bmp").toStdString()));
}
