/*
 * Implements the test doubles declared in BodyReport.h. A JSON body is split into global "_"
 * variables and JsonRows data sets registered with the report, and the report's user functions are
 * routed to callFunction. JsonRows walks its array by a row index that first, next and prior move,
 * and eof turns true past the last row. MoneyCn is answered from a fixed table, and CreateQRCode
 * draws through buildBarcode into a numbered picture in the folder.
 */
#include "BodyReport.h"

#include "report/BarcodeBuilder.h"
#include "report/ExpressionEvaluator.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace test_report {

namespace {

// Strings come back as they are, numbers through formatGeneral and booleans as True or False.
// Null, arrays and objects give empty text.
QString valueText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return report::formatGeneral(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return {};
}

// The amounts these tests print, in the words the host's MoneyCn gives them.
const struct {
    double amount;
    const char* words;
} kMoneyWords[] = {{0, "零元整"}, {1, "壹元整"}, {12.5, "壹拾贰元伍角整"}};

// The comparison is an exact double comparison, so only amounts equal to a table entry have words.
// Any other amount throws a ReportError out of the expression.
QString moneyWords(double amount)
{
    for (const auto& known : kMoneyWords)
        if (known.amount == amount)
            return QString::fromUtf8(known.words);
    throw report::ReportError(QStringLiteral("no words for %1 in the MoneyCn double").arg(amount));
}

}  // namespace

// Field names come from the first row only, and an empty array lists none.
void JsonRows::fieldsList(QStringList& names)
{
    if (!rows_.isEmpty())
        names << rows_.first().toObject().keys();
}

void JsonRows::fieldValue(const QString& name, QVariant& value)
{
    // A row index before the first or past the last row, or a field the row lacks, leaves value as
    // it was passed in.
    if (row_ < 0 || row_ >= rows_.size())
        return;
    const QJsonObject row = rows_.at(row_).toObject();
    if (row.contains(name))
        value = valueText(row.value(name));
}

void JsonRows::fieldDisplayText(const QString& name, QString& text)
{
    // Seeding value with text makes an unknown field or an out-of-range row return text unchanged.
    QVariant value = text;
    fieldValue(name, value);
    text = value.toString();
}

BodyReport::BodyReport(QString folder) : folder_(std::move(folder))
{
    // The handler captures this, which is why copying is deleted.
    report_.setUserFunctionHandler([this](const QString& name, const QStringList& arguments,
                                          report::ExpressionEvaluator& evaluator,
                                          QString& value) { return callFunction(name, arguments, evaluator, value); });
}

BodyReport::~BodyReport()
{
    // Each data set is removed from the report before dataSets_ destroys it. dataSets_ is declared
    // after report_, so it is destroyed first, and the report would otherwise still hold its
    // pointers.
    for (auto& dataSet : dataSets_)
        report_.removeDataSet(dataSet.get());
}

void BodyReport::fill(const QByteArray& bodyUtf8)
{
    // Data sets are not cleared, so a second fill adds to those of the first.
    report::ReportVariables::global().clear();
    // Invalid JSON or a body that is not an object yields an empty object: the globals are cleared
    // and nothing is added.
    const QJsonObject body = QJsonDocument::fromJson(bodyUtf8).object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.value().isArray()) {
            dataSets_.push_back(std::make_unique<JsonRows>(it.key(), it.value().toArray()));
            report_.addDataSet(dataSets_.back().get());
        } else if (it.value().isString() || it.value().isDouble()) {
            // Each top-level string or number becomes a variable with a leading underscore, e.g.
            // "total": 12.5 becomes _total. Booleans, null and nested objects are skipped.
            report::ReportVariables::global().set(QStringLiteral("_") + it.key(), valueText(it.value()));
        }
    }
}

bool BodyReport::callFunction(const QString& name, const QStringList& arguments, report::ExpressionEvaluator& evaluator,
                              QString& value)
{
    // Returning false tells the report the function is not handled here, both for a call with no
    // arguments and for an unknown name.
    if (arguments.isEmpty())
        return false;
    if (name == QLatin1String("MoneyCn"))
        value = moneyWords(evaluator.evaluate(arguments[0]).toNumber());
    else if (name == QLatin1String("CreateQRCode"))
        value = drawQrCode(evaluator.evaluate(arguments[0]).toText());
    else
        return false;
    return true;
}

QString BodyReport::drawQrCode(const QString& code)
{
    // The code is a 30 square drawn at 10 pixels per unit, so the picture is 300 x 300 and each
    // bar is scaled from the shape's units into pixels.
    constexpr int kPixelsPerMm = 10, kSideMm = 30;
    report::BarcodeShape shape;
    try {
        shape = report::buildBarcode(QStringLiteral("qr"), code, QRectF(0, 0, kSideMm, kSideMm), false, 0);
    } catch (const report::ReportError&) {
        return {};  // as the host does: no picture, an empty place
    }
    QImage picture(kSideMm * kPixelsPerMm, kSideMm * kPixelsPerMm, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.scale(kPixelsPerMm, kPixelsPerMm);
    for (const QRectF& bar : shape.bars)
        painter.fillRect(bar, Qt::black);
    painter.end();
    // The counter moves before saving, giving qr1.png, qr2.png and so on. A failed save returns
    // empty text, just as a code that cannot be drawn does.
    const QString path = QDir(folder_).filePath(QStringLiteral("qr%1.png").arg(++pictures_));
    return picture.save(path) ? path : QString();
}

}  // namespace test_report
