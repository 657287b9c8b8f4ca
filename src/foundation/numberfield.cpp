/*
 * Turns hand-typed text into numbers and shows on the field whether that worked. The read()
 * overloads share one template, which parses into a temporary, writes the caller's value only on
 * success and passes the outcome to mark(). The marked state lives on the field itself, as a
 * dynamic property.
 */
#include "numberfield.h"

#include "xmlvalue.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QVariant>

#include <cmath>

namespace {
// Holds the tool tip from before the mark; that it is set at all is what says "marked".
const char *const ownToolTip = "quorvaneNumberFieldToolTip";

template<class T>
bool parse(QString const &text, T *out);

template<>
bool parse(QString const &text, double *out)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

template<>
bool parse(QString const &text, int *out)
{
    bool ok = false;
    // Base 10 is fixed, so "010" reads as 10; "1.5" or a value outside int's range fails.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return false;
    *out = value;
    return true;
}

template<class T>
bool readInto(QLineEdit *field, QString const &text, T *value)
{
    T parsed{};
    const bool ok = parse(text, &parsed);
    if (ok)
        *value = parsed;
    if (field)
        NumberField::mark(field, ok);
    return ok;
}
}

QString NumberField::notANumberText()
{
    return QCoreApplication::translate("NumberField", "Not a number: the last valid value is kept and nothing is saved until it is one.");
}

bool NumberField::read(QLineEdit *field, double *value) { return readInto(field, field->text(), value); }
bool NumberField::read(QLineEdit *field, int *value) { return readInto(field, field->text(), value); }
bool NumberField::read(QLineEdit *field, QString const &text, double *value) { return readInto(field, text, value); }
bool NumberField::read(QLineEdit *field, QString const &text, int *value) { return readInto(field, text, value); }

QString NumberField::text(double value)
{
    return XmlValue::fromDouble(value);
}

void NumberField::show(QLineEdit *field, double value)
{
    field->setText(text(value));
    mark(field, true);
}

void NumberField::mark(QLineEdit *field, bool isNumber)
{
    const bool marked = field->property(ownToolTip).isValid();
    if (isNumber) {
        if (!marked)
            return;
        field->setStyleSheet(QString());
        field->setToolTip(field->property(ownToolTip).toString());
        // An invalid QVariant removes the property, so the next bad text saves the tool tip
        // afresh.
        field->setProperty(ownToolTip, QVariant());
        return;
    }
    // Saved on the first bad text only: a second one would store the tool tip that already has the
    // mark's line in it.
    if (!marked)
        field->setProperty(ownToolTip, field->toolTip());
    const QString own = field->property(ownToolTip).toString();
    field->setStyleSheet(QStringLiteral("color: red"));
    field->setToolTip(own.isEmpty() ? notANumberText() : own + QLatin1String("\n\n") + notANumberText());
}
