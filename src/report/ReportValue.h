#pragma once
// A value of the expression language: a number or a text. Texts that read as
// numbers take part in arithmetic; numbers print in their shortest general form.

#include <QString>

namespace report {

class Value {
public:
    Value() = default;
    static Value ofText(const QString& text)
    {
        Value v;
        v.text_ = text;
        return v;
    }
    static Value ofNumber(double number)
    {
        Value v;
        v.isNumber_ = true;
        v.number_ = number;
        return v;
    }
    static Value ofBool(bool on) { return ofNumber(on ? 1 : 0); }

    bool isNumber() const { return isNumber_; }
    // True when the value is a number or a text that reads as one.
    bool readsAsNumber() const;
    // Throws ReportError when the value does not read as a number.
    double toNumber() const;
    QString toText() const;
    bool toBool() const;

private:
    bool isNumber_ = false;
    double number_ = 0;
    QString text_;
};

// General decimal form with up to 15 significant digits, no trailing zeros.
QString formatGeneral(double number);

}  // namespace report
