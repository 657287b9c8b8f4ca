// Units read from text: the input is one or two unit texts (split at the
// first line break), read, written, combined and converted.

#include "fuzzsupport.h"

#include "unit.h"

#include <QVector>

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(fuzzBytes(data, size));
    const int cut = input.indexOf(QLatin1Char('\n'));
    const QString first = cut < 0 ? input : input.left(cut);
    const QString second = cut < 0 ? QString() : input.mid(cut + 1);

    Unit a;
    const bool readA = a.setText(first);
    if (!readA)
        FUZZ_CHECK(!a.m_errorText.isEmpty());
    const QString written = a.text();
    if (readA) {
        // A unit that reads writes a text that reads again, to the same unit.
        Unit again;
        FUZZ_CHECK(again.setText(written));
        FUZZ_CHECK(again.canConvertTo(a));
        FUZZ_CHECK(std::isfinite(a.m_multiplier));
    }

    Unit b;
    const bool readB = b.setText(second);
    if (readA && readB) {
        (void)a.canConvertTo(b);
        (void)(a == b);
        Unit product = a * b;
        product.simplify();
        (void)product.text();
        Unit quotient = a / b;
        quotient.simplify();
        (void)quotient.text();
        Unit squared = a;
        squared.pow(2);
        squared.sqrt();
        (void)squared.text();
        double factor = 0;
        (void)Unit::conversionFactor(first, second, &factor);
        QVector<double> values{1.0, -2.5, 0.0};
        (void)Unit::convertValues(first, second, &values);
    }
    a.clear();
    FUZZ_CHECK(a.isEmpty());
    return 0;
}
