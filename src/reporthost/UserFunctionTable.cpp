/*
 * Binds each template function name to a runner that reads its arguments through UserFunctionCall
 * and hands them to the report_functions routines or the host. findUserFunction picks a row by
 * name without case. The row's runner then evaluates some arguments with the expression evaluator,
 * takes others as written, and returns a code-page text.
 */
#include "reporthost/UserFunctionTable.h"

#include "common/Codec.h"
#include "report/ExpressionEvaluator.h"
#include "report/ReportError.h"
#include "reporthost/ReportHost.h"
#include "reporthost/ReportUserFunctions.h"

namespace fn = report_functions;

const QString& UserFunctionCall::argument(int index) const
{
    // The index is 0-based, so asking for argument 1 of a one-argument call reports "needs 2
    // arguments".
    if (index >= arguments_.size())
        throw report::ReportError(QStringLiteral("%1 needs %2 arguments").arg(name_).arg(index + 1));
    return arguments_[index];
}

std::string UserFunctionCall::evaluated(int index) const
{
    return codec::utf16ToAnsi(evaluator_.evaluate(argument(index)).toText());
}

double UserFunctionCall::number(int index) const { return evaluator_.evaluate(argument(index)).toNumber(); }

std::string UserFunctionCall::written(int index) const
{
    const QString t = argument(index).trimmed();
    // A quoted literal is unwrapped only when its quote does not occur inside: 'ab' gives ab,
    // while 'a'b' is kept whole, quotes included.
    if (t.size() >= 2 && (t.front() == '\'' || t.front() == '"') && t.back() == t.front()) {
        const QString inner = t.mid(1, t.size() - 2);
        if (!inner.contains(t.front()))
            return codec::utf16ToAnsi(inner);
    }
    return codec::utf16ToAnsi(t);
}

int UserFunctionCall::writtenInteger(int index) const
{
    // Blanks inside the quotes are trimmed before parsing, so ' 5 ' gives 5.
    const QString text = codec::ansiToUtf16(written(index));
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw report::ReportError(QStringLiteral("\"%1\" is not a valid integer").arg(text));
    return value;
}

namespace {

std::string moneyCn(const UserFunctionCall& call) { return fn::MoneyCn(call.number(0)); }
// The count is taken as written, not evaluated, so it must be a literal whole number.
std::string copyLeft(const UserFunctionCall& call) { return fn::copy_left(call.evaluated(0), call.writtenInteger(1)); }
std::string copyRight(const UserFunctionCall& call)
{
    return fn::copy_right(call.evaluated(0), call.writtenInteger(1));
}
std::string intToCn(const UserFunctionCall& call) { return fn::intTOcn(call.evaluated(0), call.writtenInteger(1)); }
std::string createId(const UserFunctionCall& call)
{
    // Without arguments the prefix is empty.
    return fn::Create_ID(call.hasArguments() ? call.written(0) : std::string());
}
std::string createQrCode(const UserFunctionCall& call) { return call.host().createQRCode(call.evaluated(0)); }
std::string delIntOrZiMu(const UserFunctionCall& call) { return fn::DelIntOrZiMu(call.evaluated(0)); }
std::string replacing(const UserFunctionCall& call)
{
    // Only the text is evaluated; the searched and replacement texts are taken as written.
    return fn::replacing(call.evaluated(0), call.written(1), call.written(2));
}
std::string ini(const UserFunctionCall& call) { return fn::INI(call.evaluated(0), call.written(1), call.written(2)); }

}  // namespace

const std::vector<UserFunction>& userFunctions()
{
    // Built once on first use, so the pointers findUserFunction returns into it stay valid for the
    // rest of the program.
    static const std::vector<UserFunction> table = {
        {"MoneyCn", "字符串", "N", " MoneyCn(mmje: Double):string;|小写金额转大写的函数", moneyCn},
        {"copy_left", "字符串", "SN", "copy_left(str:string;shulian:Integer);|从左边开始获取指定数量的字符串.",
         copyLeft},
        {"copy_right", "字符串", "SN",
         "copy_right(astr:string;shulian:Integer): string;|从右边开始获取指定数量的字符串.", copyRight},
        {"intTOcn", "字符串", "SN",
         "intTOcn(intstr: string; index: Integer): string;|数字转换成大写，根据位置逐位转换,如“1”转成“壹”", intToCn},
        {"Create_ID", "字符串", "S", "Create_ID(zt:string):string;|创建随机编号，Create_ID(\"\")", createId},
        {"CreateQRCode", "二维码", "S",
         "CreateQRCode(ACode: string): "
         "string;|生成二维码图片文件,需要QRcode.dll、PtImageRW.dll、PtQREncode.dll三个插件支持,函数返回二维码图片路径",
         createQrCode},
        {"DelIntOrZiMu", "字符串", "S", "DelIntOrZiMu(astr: string): string;|去掉字符串里的所有字母和数字",
         delIntOrZiMu},
        {"replacing", "字符串", "SSS", "replacing(Sastr, y_str, m_str: string): String;|替换自定内容里的字符串",
         replacing},
        {"INI", "字符串", "SSS", "INI(STR,S,E:STRING): String;|截取字符串，S开头符,E结束符", ini},
    };
    return table;
}

const UserFunction* findUserFunction(const QString& name)
{
    // The first row whose name matches wins, so table order decides between names that differ only
    // in case.
    for (const UserFunction& function : userFunctions())
        if (name.compare(QLatin1String(function.name), Qt::CaseInsensitive) == 0)
            return &function;
    return nullptr;
}
