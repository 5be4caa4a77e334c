/*
 * Binds the report engine RMReport1 to JSON print data and to a set of user functions.
 * Create_userData parses the print body: scalar members become global report variables, and array
 * members fill the data-set slots in document order. The engine then walks rows through
 * TRMUserDataset, which forwards each call to the matching TForm_RM method with its slot number.
 * Text crosses between the code page (std::string), UTF-8 (JSON) and UTF-16 (Qt) through codec.
 * The print operations at the end set the context, load a template, then print, save or export.
 */
#include "printing/F_RM.h"

#include "common/AnsiText.h"
#include "common/Codec.h"
#include "settings/HostPaths.h"
#include "printing/QrCodeFile.h"
#include "printing/ReportUserFunctions.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

QString toUtf16(const std::string& ansi) { return codec::ansiToUtf16(ansi); }
std::string toAnsi(const QString& text) { return codec::utf16ToAnsi(text); }

// A JSON text from the body (UTF-8) in the code page and back to UTF-16, so
// characters the code page lacks read as "?" everywhere alike.
QString bodyText(const std::string& utf8) { return toUtf16(codec::utf8ToAnsi(utf8)); }

// %.15G keeps up to 15 significant digits and picks fixed or exponent form. For example, 0.5 gives
// "0.5", 1e20 gives "1E+20" then "1E20", and 1e-5 gives "1E-05" then "1E-5".
std::string generalNumber(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15G", v);
    std::string s = text;
    // Exponents as 1E20 and 1E-5, without "+" or leading zeros.
    const size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
            exponent.erase(0, 1);
        // Strips leading zeros from the exponent. An exponent made only of zeros becomes empty and
        // is written as "0".
        exponent.erase(0, exponent.find_first_not_of('0'));
        s = mantissa + "E" + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
    }
    return s;
}

// A written argument that is one quoted literal stands for its content.
std::string writtenText(const QString& argument)
{
    // A quoted literal needs the same quote mark at both ends and none inside. So 'abc' gives abc,
    // while 'a'b' and a lone quote are kept as written.
    const QString t = argument.trimmed();
    if (t.size() >= 2 && (t.front() == '\'' || t.front() == '"') && t.back() == t.front()) {
        const QString inner = t.mid(1, t.size() - 2);
        if (!inner.contains(t.front()))
            return toAnsi(inner);
    }
    return toAnsi(t);
}

int writtenInteger(const std::string& text)
{
    bool ok = false;
    // The text is trimmed first. Anything toInt rejects, such as "", "3.5" or "x", raises a report
    // error.
    const int value = toUtf16(text).trimmed().toInt(&ok);
    if (!ok)
        throw report::ReportError(QStringLiteral("\"%1\" is not a valid integer").arg(toUtf16(text)));
    return value;
}

struct FunctionEntry {
    const char* name;
    const char* category;
    const char* kinds;
    const char* text;
};

// Each text is a signature, then '|', then a description. In every entry, the length of kinds
// equals the argument count of that signature.
const FunctionEntry kFunctions[] = {
    {"MoneyCn", "字符串", "N", " MoneyCn(mmje: Double):string;|小写金额转大写的函数"},
    {"copy_left", "字符串", "SN", "copy_left(str:string;shulian:Integer);|从左边开始获取指定数量的字符串."},
    {"copy_right", "字符串", "SN", "copy_right(astr:string;shulian:Integer): string;|从右边开始获取指定数量的字符串."},
    {"intTOcn", "字符串", "SN", "intTOcn(intstr: string; index: Integer): string;|数字转换成大写，根据位置逐位转换,如“1”转成“壹”"},
    {"Create_ID", "字符串", "S", "Create_ID(zt:string):string;|创建随机编号，Create_ID(\"\")"},
    {"CreateQRCode", "二维码", "S",
     "CreateQRCode(ACode: string): string;|生成二维码图片文件,需要QRcode.dll、PtImageRW.dll、PtQREncode.dll三个插件支持,函数返回二维码图片路径"},
    {"DelIntOrZiMu", "字符串", "S", "DelIntOrZiMu(astr: string): string;|去掉字符串里的所有字母和数字"},
    {"replacing", "字符串", "SSS", "replacing(Sastr, y_str, m_str: string): String;|替换自定内容里的字符串"},
    {"INI", "字符串", "SSS", "INI(STR,S,E:STRING): String;|截取字符串，S开头符,E结束符"},
};

}  // namespace

// Strings are converted to the code page. Integers under 1e15 in magnitude are written exactly;
// larger ones go through generalNumber, so 12345678901234567 gives "1.23456789012346E16". Booleans
// give True or False, and null, objects and arrays give an empty string.
std::string jsonValueText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return codec::utf8ToAnsi(value.get<std::string>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        if (std::abs(value.get<double>()) < 1e15)
            return value.dump();
        return generalNumber(value.get<double>());
    case Json::value_t::number_float:
        return generalNumber(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? "True" : "False";
    default:
        return {};
    }
}

// ---- data set slots ------------------------------------------------------

void TRMUserDataset::first() { owner_.RMUserDatasetFirst(slot_); }
void TRMUserDataset::next() { owner_.RMUserDatasetNext(slot_); }
void TRMUserDataset::prior() { owner_.RMUserDatasetPrior(slot_); }
bool TRMUserDataset::eof() { return owner_.RMUserDatasetCheckEOF(slot_); }
void TRMUserDataset::fieldsList(QStringList& names) { owner_.RMUserDatasetGetFieldsList(slot_, names); }
void TRMUserDataset::fieldValue(const QString& name, QVariant& value) { owner_.RMUserDatasetGetFieldValue(slot_, name, value); }
void TRMUserDataset::fieldDisplayText(const QString& name, QString& text)
{
    owner_.RMUserDatasetGetFieldDisplayText(slot_, name, text);
}

TForm_RM::TForm_RM(std::string programFolder)
    : programFolder_(programFolder.empty() ? host_paths::ProgramFolder() : std::move(programFolder))
{
    // A trailing slash lets file paths be built by simple concatenation, as CreateQRCode does.
    if (!programFolder_.empty() && programFolder_.back() != '/')
        programFolder_ += '/';
    // Slots are numbered from 1 and stored at index k-1. The datasets_ entries own the data sets
    // and the engine only holds pointers to them, so the destructor unregisters each one before
    // the members are destroyed.
    for (int k = 1; k <= kSlotCount; ++k) {
        datasets_[size_t(k - 1)] = std::make_unique<TRMUserDataset>(*this, k);
        RMReport1.addDataSet(datasets_[size_t(k - 1)].get());
    }
    registerFunctions();
}

TForm_RM::~TForm_RM()
{
    for (auto& ds : datasets_)
        RMReport1.removeDataSet(ds.get());
}

void TForm_RM::registerFunctions()
{
    for (const FunctionEntry& f : kFunctions)
        RMReport1.addUserFunction({QString::fromUtf8(f.name), QString::fromUtf8(f.category), QString::fromUtf8(f.text),
                                   QString::fromUtf8(f.kinds)});
    RMReport1.setUserFunctionHandler(
        [this](const QString& name, const QStringList& args, report::ExpressionEvaluator& evaluator, QString& value) {
            return RMReport1UserFunction(name, args, evaluator, value);
        });
}

void TForm_RM::Create_userData(int slot, const Trm_UserData& data)
{
    // Only slot 1 with a non-empty body is handled, and nothing happens once filled(1) holds.
    if (slot != 1 || data.body.empty() || filled(1))
        return;
    // The body arrives in the code page and is converted to UTF-8 for the parser. Parse errors
    // propagate out of this method.
    const Json doc = Json::parse(codec::ansiToUtf8(data.body));
    if (!doc.is_object())
        throw std::runtime_error("body is not a JSON object");
    int arrays = 0;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Json& value = it.value();
        if (value.is_string() || value.is_number()) {
            // Each scalar member becomes a variable named "_" plus its key. For example, {"total":
            // 12.5} sets _total to "12.5". Booleans, nulls and objects are skipped.
            report::ReportVariables::global().set(QStringLiteral("_") + bodyText(it.key()), toUtf16(jsonValueText(value)));
        } else if (value.is_array()) {
            // Arrays are counted in document order, which ordered_json keeps. An array that lands
            // on a slot past kSlotCount or on a filled slot is skipped, yet still counted, so the
            // third array always maps to slot 3.
            ++arrays;
            if (arrays > kSlotCount || filled(arrays))
                continue;
            Slot& s = slots_[size_t(arrays - 1)];
            // Rows are kept under the key "rows", which every reader below looks up.
            s.rows = Json{{"rows", value}};
            // Field lists and values are served only when this kind is "JSON".
            s.kind = data.kind;
            RMUserDataset(arrays).setAlias(bodyText(it.key()));
            RMUserDataset(arrays).setVisible(true);
        }
    }
}

// The cursor is not clamped by first, next or prior; RMUserDatasetCheckEOF and currentRow bound
// it.
void TForm_RM::RMUserDatasetFirst(int slot) { slots_.at(size_t(slot - 1)).row = 0; }
void TForm_RM::RMUserDatasetNext(int slot) { ++slots_.at(size_t(slot - 1)).row; }
void TForm_RM::RMUserDatasetPrior(int slot) { --slots_.at(size_t(slot - 1)).row; }

bool TForm_RM::RMUserDatasetCheckEOF(int slot)
{
    const Slot& s = slots_.at(size_t(slot - 1));
    long last = -1;
    auto it = s.rows.find("rows");
    if (it != s.rows.end() && it->is_array())
        last = long(it->size()) - 1;
    // With no rows, last is -1, so a cursor at 0 is already past the end. With 3 rows, the end
    // comes at row 3.
    return s.row > last;
}

void TForm_RM::RMUserDatasetGetFieldsList(int slot, QStringList& names)
{
    const Slot& s = slots_.at(size_t(slot - 1));
    if (s.kind != "JSON")
        return;
    auto it = s.rows.find("rows");
    if (it == s.rows.end() || !it->is_array() || it->empty())
        return;
    // Field names come from the first row only, so a key that appears only in later rows is not
    // listed.
    const Json& firstRow = (*it)[0];
    if (!firstRow.is_object())
        throw report::ReportError(QStringLiteral("the first row of %1 is not an object").arg(RMUserDataset(slot).alias()));
    for (auto member = firstRow.begin(); member != firstRow.end(); ++member)
        names << bodyText(member.key());
}

const Json* TForm_RM::currentRow(int slot) const
{
    const Slot& s = slots_.at(size_t(slot - 1));
    if (s.kind != "JSON")
        return nullptr;
    auto it = s.rows.find("rows");
    // A cursor outside the rows, or a row that is not an object, yields null, and callers then
    // leave their output untouched.
    if (it == s.rows.end() || !it->is_array() || s.row < 0 || size_t(s.row) >= it->size())
        return nullptr;
    const Json& row = (*it)[size_t(s.row)];
    return row.is_object() ? &row : nullptr;
}

void TForm_RM::RMUserDatasetGetFieldValue(int slot, const QString& name, QVariant& value)
{
    const Json* row = currentRow(slot);
    if (!row)
        return;
    // Keys are matched by the field name's UTF-8 bytes, case-sensitively.
    auto member = row->find(name.toStdString());
    if (member == row->end())
        return;
    value = toUtf16(jsonValueText(*member));
}

void TForm_RM::RMUserDatasetGetFieldDisplayText(int slot, const QString& name, QString& text)
{
    // The caller's text seeds the value, so a missing field leaves the text unchanged.
    QVariant value = text;
    RMUserDatasetGetFieldValue(slot, name, value);
    text = value.toString();
}

// ---- user functions ------------------------------------------------------

bool TForm_RM::RMReport1UserFunction(const QString& name, const QStringList& arguments,
                                     report::ExpressionEvaluator& evaluator, QString& value)
{
    // Function names are matched without regard to case.
    const auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    // A missing argument raises a report error that names the count needed, i+1.
    const auto argument = [&](int i) -> const QString& {
        if (i >= arguments.size())
            throw report::ReportError(QStringLiteral("%1 needs %2 arguments").arg(name).arg(i + 1));
        return arguments[i];
    };
    // evaluated runs the argument as an expression, while written takes it as literal text. In
    // copy_left(a, 3), for example, a is evaluated and 3 is read as written.
    const auto evaluated = [&](int i) { return toAnsi(evaluator.evaluate(argument(i)).toText()); };
    const auto written = [&](int i) { return writtenText(argument(i)); };

    std::string result;
    if (is("MoneyCn")) {
        const double amount = evaluator.evaluate(argument(0)).toNumber();
        result = report_functions::MoneyCn(amount);
    } else if (is("copy_left")) {
        result = copy_left(evaluated(0), written(1));
    } else if (is("copy_right")) {
        result = copy_right(evaluated(0), written(1));
    } else if (is("intTOcn")) {
        result = intTOcn(evaluated(0), written(1));
    } else if (is("Create_ID")) {
        // Create_ID also accepts a call with no arguments and then gets an empty prefix.
        result = Create_ID(arguments.isEmpty() ? std::string() : written(0));
    } else if (is("CreateQRCode")) {
        result = CreateQRCode(evaluated(0));
    } else if (is("DelIntOrZiMu")) {
        result = DelIntOrZiMu(evaluated(0));
    } else if (is("replacing")) {
        result = replacing(evaluated(0), written(1), written(2));
    } else if (is("INI")) {
        result = INI(evaluated(0), written(1), written(2));
    } else {
        // Returning false leaves names not listed here to the engine.
        return false;
    }
    value = toUtf16(result);
    return true;
}

std::string TForm_RM::MoneyCn(const std::string& amount)
{
    // The amount text is turned into a number the way the report engine converts text values.
    return report_functions::MoneyCn(report::Value::ofText(toUtf16(amount)).toNumber());
}

std::string TForm_RM::copy_left(const std::string& text, const std::string& count)
{
    return report_functions::copy_left(text, writtenInteger(count));
}

std::string TForm_RM::copy_right(const std::string& text, const std::string& count)
{
    return report_functions::copy_right(text, writtenInteger(count));
}

std::string TForm_RM::intTOcn(const std::string& text, const std::string& index)
{
    return report_functions::intTOcn(text, writtenInteger(index));
}

std::string TForm_RM::Create_ID(const std::string& prefix) { return report_functions::Create_ID(prefix); }
std::string TForm_RM::DelIntOrZiMu(const std::string& text) { return report_functions::DelIntOrZiMu(text); }

std::string TForm_RM::replacing(const std::string& text, const std::string& searched, const std::string& replacement)
{
    return report_functions::replacing(text, searched, replacement);
}

std::string TForm_RM::INI(const std::string& text, const std::string& start, const std::string& end)
{
    return report_functions::INI(text, start, end);
}

std::string TForm_RM::CreateQRCode(const std::string& code)
{
    // Pictures go to tmp_code/<PrintJobId>/ under the program folder, or directly into tmp_code/
    // when PrintJobId is empty.
    const std::string folder = programFolder_ + "tmp_code/" + PrintJobId + (PrintJobId.empty() ? "" : "/");
    QDir().mkpath(toUtf16(folder));
    std::string path = folder + Create_ID("") + ".bmp";
    // Each picture gets a new name, even for two calls in the same instant.
    while (QFileInfo::exists(toUtf16(path)))
        path = folder + Create_ID("") + ".bmp";
    // An empty path is returned when the picture could not be written.
    return OutQRCode(code, 4, 1, 10, path) ? path : std::string();
}

bool TForm_RM::OutQRCode(const std::string& code, uint16_t a, uint16_t b, uint16_t c, const std::string& path)
{
    // Any exception from the picture writer becomes a plain failure.
    try {
        return qr_code_file::OutQRCode(code, a, b, c, path);
    } catch (...) {
        return false;
    }
}

// ---- operations for the print command ------------------------------------

void TForm_RM::SetReportContext(const std::string& fileId, const std::string& userKey, const std::string& templateFolder)
{
    RMReport1.context() = {toUtf16(fileId), toUtf16(userKey), toUtf16(templateFolder)};
}

bool TForm_RM::LoadTemplate(const std::string& path) { return RMReport1.loadFromFile(toUtf16(path)); }
void TForm_RM::SetPrinterName(const std::string& name) { RMReport1.setPrinterName(toUtf16(name)); }

bool TForm_RM::PrintReport(int copies, QWidget* parent)
{
    // One complete job per copy, each built afresh as the engine prints. The
    // print dialog comes before every copy, so cancelling one copy still asks
    // for the next.
    bool everyCopyPrinted = true;
    // Copies below 1 still print once. printReport runs before the && test, so every copy is
    // attempted even after an earlier one has failed.
    for (int i = 0; i < std::max(1, copies); ++i)
        everyCopyPrinted = RMReport1.printReport(parent) && everyCopyPrinted;
    return everyCopyPrinted;
}

void TForm_RM::SavePreparedReport(const std::string& path) { RMReport1.savePreparedReport(toUtf16(path)); }

QStringList TForm_RM::ExportJpeg(const std::string& path) { return Export(path, report::ExportFormat::Jpeg); }

QStringList TForm_RM::Export(const std::string& path, report::ExportFormat format)
{
    // Returns whatever list the engine reports for the export.
    return RMReport1.exportTo(toUtf16(path), format);
}
