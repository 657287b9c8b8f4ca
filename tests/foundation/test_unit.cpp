/*
 * Tests how Unit reads a text into written components, a list of base components and a multiplier,
 * and how it compares, simplifies, multiplies, divides, raises and converts units. Most tests turn
 * a text into a Unit, apply one operation, then compare the written text, the base list and the
 * multiplier separately, since an operation may change one and must leave another alone. The base
 * list is flattened to a string by baseText, so its order counts in the comparison too.
 * Multipliers are relative to base units in which mass is the gram, which is why kg has 1000.
 */
#include "unit.h"

#include <QtTest>

namespace {

// The base list as "sym^n/d[substance]" items in list order.
QString baseText(Unit const &unit)
{
    QStringList items;
    for (UnitBaseComponent const &c : unit.m_baseComponents) {
        // The numerator is written even when it is 1, unlike in Unit::text(): the metre gives
        // "m^1" here and "m" there.
        QString item = c.m_symbol + QLatin1Char('^') + QString::number(c.m_exponentNumerator);
        if (c.m_exponentDenominator != 1)
            item += QLatin1Char('/') + QString::number(c.m_exponentDenominator);
        if (!c.m_substance.isEmpty())
            item += QLatin1Char('[') + c.m_substance + QLatin1Char(']');
        items << item;
    }
    return items.join(QLatin1Char(' '));
}

// Reads a text that the calling test expects to be readable. A failure is only warned about, and
// the Unit is returned as setText left it, so the caller's own comparisons have to catch it.
Unit unitOf(QString const &text)
{
    Unit unit;
    bool const ok = unit.setText(text);
    if (!ok)
        qWarning() << "could not read" << text << unit.m_errorText;
    return unit;
}

bool near(double a, double b)
{
    // The tolerance is relative to the larger magnitude, so 1e-6 and 1e9 are held to the same
    // number of digits. Two zeros are near, but zero and any other value are not.
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, so the column names
// and types there must match the QFETCH calls in its partner. Slots without such a partner run
// once.
class TestUnit : public QObject
{
    Q_OBJECT

private slots:
    void exponentNormalisation_data();
    void exponentNormalisation();
    void gcd();
    void read_data();
    void read();
    void readComponents();
    void readErrors_data();
    void readErrors();
    void failureKeepsUnit();
    void largestExponentsRead_data();
    void largestExponentsRead();
    void exponentFailureKeepsUnit();
    void tables();
    void convertible_data();
    void convertible();
    void simplify_data();
    void simplify();
    void product_data();
    void product();
    void quotient_data();
    void quotient();
    void power_data();
    void power();
    void squareRoot();
    void addBaseComponents();
    void convertValues_data();
    void convertValues();
};

void TestUnit::exponentNormalisation_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("expectedNumerator");
    QTest::addColumn<int>("expectedDenominator");
    QTest::newRow("reduced") << 2 << 4 << 1 << 2;
    // The sign moves to the numerator and the denominator stays positive: 3/-6 becomes -1/2.
    QTest::newRow("negative denominator") << 3 << -6 << -1 << 2;
    QTest::newRow("both negative") << -2 << -4 << 1 << 2;
    // Zero has one form, 0/1, whatever the denominator was.
    QTest::newRow("zero") << 0 << 5 << 0 << 1;
    // A zero denominator is replaced by 1 here, whereas setText refuses one in a text; see
    // readErrors_data.
    QTest::newRow("zero denominator") << 3 << 0 << 3 << 1;
    QTest::newRow("whole") << -6 << 3 << -2 << 1;
}

void TestUnit::exponentNormalisation()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, expectedNumerator);
    QFETCH(int, expectedDenominator);
    UnitBaseComponent c(QStringLiteral("m"), numerator, denominator);
    QCOMPARE(c.m_exponentNumerator, expectedNumerator);
    QCOMPARE(c.m_exponentDenominator, expectedDenominator);
    // The written component must normalise just as the base component does. It starts at 1/1 so
    // that setExponent, not the constructor, does the work.
    UnitComponent w(QStringLiteral("m"), 1, 1, UnitComponent::PrefixKilo);
    w.setExponent(numerator, denominator);
    QCOMPARE(w.m_exponentNumerator, expectedNumerator);
    QCOMPARE(w.m_exponentDenominator, expectedDenominator);
}

void TestUnit::gcd()
{
    // A zero argument yields the other one, which is what lets 0/5 reduce to 0/1.
    QCOMPARE(UnitBaseComponent::gcd(0, 7), 7u);
    QCOMPARE(UnitBaseComponent::gcd(7, 0), 7u);
    QCOMPARE(UnitBaseComponent::gcd(9, 9), 9u);
    QCOMPARE(UnitBaseComponent::gcd(12, 18), 6u);
    QCOMPARE(UnitBaseComponent::gcd(17, 5), 1u);
}

void TestUnit::read_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    QTest::addColumn<double>("multiplier");

    // Columns are the input, the text written back, the base list and the multiplier.
    QTest::newRow("km") << "km" << "km" << "m^1" << 1000.0;
    QTest::newRow("kg") << "kg" << "kg" << "g^1" << 1000.0;
    QTest::newRow("t") << "t" << "t" << "g^1" << 1e6;
    // The exponent applies to the prefix as well: 0.001 squared is 1e-6.
    QTest::newRow("mm^2") << "mm^2" << "mm^2" << "m^2" << 1e-6;
    // A litre counts as 0.001 m^3, so a tenth of it is 0.0001.
    QTest::newRow("dl") << "dl" << "dl" << "m^3" << 0.0001;
    QTest::newRow("ha") << "ha" << "ha" << "m^2" << 10000.0;
    QTest::newRow("cm^3") << "cm^3" << "cm^3" << "m^3" << 1e-6;
    // The pascal is 1000 in gram-based units, and hecto makes it 100000.
    QTest::newRow("hPa") << "hPa" << "hPa" << "m^-1 g^1 s^-2" << 100000.0;
    QTest::newRow("h") << "h" << "h" << "s^1" << 3600.0;
    // Must be read as da and m; taking d as the prefix would leave "am".
    QTest::newRow("dam") << "dam" << "dam" << "m^1" << 10.0;
    // Milli on the minute: 0.001 times 60 seconds.
    QTest::newRow("mmin") << "mmin" << "mmin" << "s^1" << 0.06;
    QTest::newRow("Gs") << "Gs" << "Gs" << "s^1" << 1e9;
    QTest::newRow("cd is the candela") << "cd" << "cd" << "cd^1" << 1.0;
    QTest::newRow("micro sign") << QString::fromUtf8("\u00b5mol.m^-2.s^-1")
                                << QString::fromUtf8("\u00b5mol.m^-2.s^-1") << "mol^1 m^-2 s^-1"
                                << 1e-6;
    // The letter u means micro too, but it is written back as u, not as the micro sign.
    QTest::newRow("u for micro") << "umol.m^-2.s^-1" << "umol.m^-2.s^-1" << "mol^1 m^-2 s^-1"
                                 << 1e-6;
    QTest::newRow("degree") << QString::fromUtf8("\u00b0") << QString::fromUtf8("\u00b0")
                            << "rad^1" << 0.017453292519943295;
    // Celsius is its own base symbol and is not reduced to the kelvin, as a multiplier cannot
    // express the offset between them.
    QTest::newRow("celsius") << QString::fromUtf8("\u00b0C") << QString::fromUtf8("\u00b0C")
                             << QString::fromUtf8("\u00b0C^1") << 1.0;
    // The written components stay as they were typed; the cancelling shows in the base list alone.
    QTest::newRow("cancelling") << "m.m^-1" << "m.m^-1" << "" << 1.0;
    QTest::newRow("zero power") << "m^0" << "m^0" << "" << 1.0;
    // The exponent is normalised on reading, so the text written back can differ from the input:
    // 2/4 becomes 1/2.
    QTest::newRow("fraction") << "m^2/4" << "m^1/2" << "m^1/2" << 1.0;
    QTest::newRow("both signs") << "m^-2/-4" << "m^1/2" << "m^1/2" << 1.0;
    QTest::newRow("negative denominator") << "m^3/-6" << "m^-1/2" << "m^-1/2" << 1.0;
    // The root is taken of both parts: m^2 becomes m^1 and 10000 becomes 100.
    QTest::newRow("fractional multiplier") << "ha^1/2" << "ha^1/2" << "m^1" << 100.0;
    QTest::newRow("plus sign") << "m^+2" << "m^2" << "m^2" << 1.0;
    // White space is dropped inside exponents and symbols, the Unicode line separator included.
    QTest::newRow("space in exponent") << "m^ 2" << "m^2" << "m^2" << 1.0;
    QTest::newRow("space in symbol") << "k m" << "km" << "m^1" << 1000.0;
    QTest::newRow("line separator") << QString::fromUtf8("k\u2028m") << "km" << "m^1" << 1000.0;
    // Within a substance, blanks at the ends go and an inner run shrinks to one blank, as spaces
    // there separate words.
    QTest::newRow("substance") << "mol[ CO2  gas ]" << "mol[CO2 gas]" << "mol^1[CO2 gas]" << 1.0;
    QTest::newRow("empty substance") << "mol[]" << "mol" << "mol^1" << 1.0;
    // The brackets may come before or after the exponent in the input; the text written back puts
    // the exponent first.
    QTest::newRow("substance before exponent") << "mol[C]^2" << "mol^2[C]" << "mol^2[C]" << 1.0;
    // The substance is carried over to the base components, so g and mol of C stay tied to it.
    QTest::newRow("substances") << "g[C].mol[C]^-1" << "g[C].mol^-1[C]" << "g^1[C] mol^-1[C]"
                                << 1.0;
    // The joule brings 1000 and one gram, kg^-1 takes both away: 1000 / 1000 is 1 and g leaves the
    // base list.
    QTest::newRow("J per kg") << "J.kg^-1" << "J.kg^-1" << "m^2 s^-2" << 1.0;
    QTest::newRow("W per m K") << "W.m^-1.K^-1" << "W.m^-1.K^-1" << "m^1 g^1 s^-3 K^-1" << 1000.0;
    // The base list adds up equal symbols at once, while the written text waits for simplify().
    QTest::newRow("duplicates stay written") << "m.m" << "m.m" << "m^2" << 1.0;
    QTest::newRow("prefixed fraction") << "km^1/2" << "km^1/2" << "m^1/2" << std::sqrt(1000.0);
    // An empty text, blanks and a lone dash are valid and mean a unit without components.
    QTest::newRow("empty") << "" << "" << "" << 1.0;
    QTest::newRow("blanks") << "  " << "" << "" << 1.0;
    QTest::newRow("dash") << "-" << "" << "" << 1.0;
    QTest::newRow("spaced dash") << " - " << "" << "" << 1.0;
}

void TestUnit::read()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(QString, base);
    QFETCH(double, multiplier);

    Unit unit;
    unit.setText(QStringLiteral("kg.s")); // emptied or replaced by the reading
    // The unit already holds kg.s, so anything left over from it would show in the three
    // comparisons below.
    QVERIFY2(unit.setText(input), qPrintable(unit.m_errorText));
    QCOMPARE(unit.text(), text);
    QCOMPARE(baseText(unit), base);
    QVERIFY2(near(unit.m_multiplier, multiplier),
             qPrintable(QString::number(unit.m_multiplier, 'g', 17)));
    QVERIFY(unit.m_errorText.isEmpty());
}

void TestUnit::readComponents()
{
    Unit micro = unitOf(QString::fromUtf8("\u00b5mol.m^-2"));
    QCOMPARE(micro.m_components.size(), 2);
    QCOMPARE(micro.m_components.at(0).m_prefix, UnitComponent::PrefixMicro);
    QCOMPARE(micro.m_components.at(0).m_symbol, QStringLiteral("mol"));
    QCOMPARE(micro.m_components.at(1).m_prefix, UnitComponent::PrefixNone);
    QCOMPARE(micro.m_components.at(1).m_exponentNumerator, -2);
    // The two spellings of micro have separate prefix values; that is how the text can be written
    // back as it was typed.
    QCOMPARE(unitOf(QStringLiteral("umol")).m_components.at(0).m_prefix,
             UnitComponent::PrefixMicroU);
    QCOMPARE(unitOf(QStringLiteral("dam")).m_components.at(0).m_prefix, UnitComponent::PrefixDeca);
    // Components that cancel, or have exponent 0, are still listed as written.
    QCOMPARE(unitOf(QStringLiteral("m.m^-1")).m_components.size(), 2);
    QCOMPARE(unitOf(QStringLiteral("m^0")).m_components.size(), 1);
    // The Greek mu is not the micro sign.
    Unit mu;
    // U+03BC and U+00B5 look alike but are different characters, and just the latter is a known
    // prefix.
    QVERIFY(!mu.setText(QString::fromUtf8("\u03bcm")));
}

void TestUnit::readErrors_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("error");

    // The dot separates factors, so this is m^2 followed by a factor "5", and the message names
    // the latter.
    QTest::newRow("decimal exponent") << "m^2.5" << "Unknown unit symbol: '5'";
    // The message names what remains after the prefix k was taken off.
    QTest::newRow("unknown after prefix") << "kx" << "Unknown unit symbol: 'x'";
    // With da taken as the prefix nothing remains, hence the empty symbol in the message.
    QTest::newRow("prefix alone") << "da" << "Unknown unit symbol: ''";
    QTest::newRow("empty part") << "m..s" << "Unknown unit symbol: ''";
    QTest::newRow("trailing dot") << "m." << "Unknown unit symbol: ''";
    // With no prefix to take off, the whole symbol is named.
    QTest::newRow("no prefix fits") << "xyz" << "Unknown unit symbol: 'xyz'";
    QTest::newRow("mu") << QString::fromUtf8("\u03bcm") << QString::fromUtf8("Unknown unit symbol: '\u03bcm'");
    QTest::newRow("three pieces") << "m^1/2/3" << "Problem with exponent fraction: '1/2/3'";
    QTest::newRow("letter numerator") << "m^a/2" << "Problem with exponent fraction: 'a/2'";
    QTest::newRow("no numerator") << "m^/2" << "Problem with exponent fraction: '/2'";
    // The denominator is refused before normalising could turn it into 1.
    QTest::newRow("zero denominator") << "km^1/0" << "Problem with exponent fraction: '1/0'";
    QTest::newRow("zero over zero") << "m^0/0" << "Problem with exponent fraction: '0/0'";
    QTest::newRow("no exponent") << "m^" << "Problem with exponent: ''";
    QTest::newRow("letter exponent") << "m^x" << "Problem with exponent: 'x'";
    // One more than the largest int.
    QTest::newRow("too large exponent") << "m^2147483648" << "Problem with exponent: '2147483648'";
    // Exponents whose multiplier or reduced exponent does not fit.
    QTest::newRow("multiplier infinite") << "km^400" << "Problem with exponent: '400'";
    // 1000^-400 is 1e-1200, which a double can hold only as 0, and a multiplier of 0 would lose
    // the unit's scale.
    QTest::newRow("multiplier vanishes") << "km^-400" << "Problem with exponent: '-400'";
    // The fraction reduces to 400, too large for km, but the message quotes it as typed.
    QTest::newRow("fraction multiplier infinite") << "km^800/2" << "Problem with exponent fraction: '800/2'";
    // Both exponents fit by themselves; their sum in the base list does not, and the factor that
    // breaks it is named.
    QTest::newRow("sum too large") << "m^2147483647.m^2147483647" << "Problem with exponent: '2147483647'";
    QTest::newRow("sum too small") << "m^-2147483648.m^-1" << "Problem with exponent: '-1'";
    // Neighbouring integers share no factor, so the common denominator is their product, about
    // 4.6e18, and cannot be reduced to an int.
    QTest::newRow("sum denominator too large") << "m^1/2147483647.m^1/2147483646"
                                               << "Problem with exponent fraction: '1/2147483646'";
    // Moving the sign to the numerator would need the denominator 2147483648, one past the largest
    // int.
    QTest::newRow("negative denominator flips out of range") << "m^1/-2147483648"
                                                            << "Problem with exponent fraction: '1/-2147483648'";
    QTest::newRow("both signs flip out of range") << "m^-2147483648/-1"
                                                  << "Problem with exponent fraction: '-2147483648/-1'";
    // The hertz is s^-1, so the base exponent would be 2147483648, although the written one fits.
    QTest::newRow("base exponent out of range") << "Hz^-2147483648" << "Problem with exponent: '-2147483648'";
    // Yotta is 1e24, so twelve factors reach 1e288 and the thirteenth passes the largest double,
    // about 1.8e308. The message shows '1', the exponent the last factor has without writing it.
    QTest::newRow("many factors") << "Ym.Ym.Ym.Ym.Ym.Ym.Ym.Ym.Ym.Ym.Ym.Ym.Ym" << "Problem with exponent: '1'";
    QTest::newRow("dot in substance") << "mol[a.b]" << "Too many or too few substance square brackets";
    QTest::newRow("double brackets") << "m[[x]]" << "Too many or too few substance square brackets";
    QTest::newRow("open only") << "m[x" << "Too many or too few substance square brackets";
    // The counts are right here, one of each, so the order needs its own check and message.
    QTest::newRow("reversed brackets") << "]m[" << "Invalid order of the substance square brackets";
}

void TestUnit::readErrors()
{
    QFETCH(QString, input);
    QFETCH(QString, error);
    Unit unit;
    QVERIFY(!unit.setText(input));
    QCOMPARE(unit.m_errorText, error);
}

// The counterpart to the range errors: values right at the limits of int must still be read.
void TestUnit::largestExponentsRead_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    QTest::newRow("largest") << "m^2147483647" << "m^2147483647" << "m^2147483647";
    QTest::newRow("smallest") << "m^-2147483648" << "m^-2147483648" << "m^-2147483648";
    // The sum 2147483646 + 1 is exactly the largest int.
    QTest::newRow("sum at the top") << "m^2147483646.m" << "m^2147483646.m" << "m^2147483647";
    QTest::newRow("large denominator") << "m^1/2147483647" << "m^1/2147483647" << "m^1/2147483647";
    // The fraction is reduced before the range is judged: the numerator's magnitude does not fit
    // an int, but half of it does.
    QTest::newRow("reduced into range") << "m^-2147483648/-2" << "m^1073741824" << "m^1073741824";
}

void TestUnit::largestExponentsRead()
{
    QFETCH(QString, input);
    Unit unit;
    QVERIFY2(unit.setText(input), qPrintable(unit.m_errorText));
    QTEST(unit.text(), "text");
    QTEST(baseText(unit), "base");
    // Holds at any exponent because the metre's multiplier is 1; a prefix would overflow at once.
    QCOMPARE(unit.m_multiplier, 1.0);
}

void TestUnit::exponentFailureKeepsUnit()
{
    Unit unit = unitOf(QStringLiteral("km"));
    // Symbol and prefix are known here and the failure comes from the multiplier, so setText must
    // not store anything until the exponents have been worked out too.
    QVERIFY(!unit.setText(QStringLiteral("km^400")));
    QCOMPARE(unit.text(), QStringLiteral("km"));
    QCOMPARE(baseText(unit), QStringLiteral("m^1"));
    QCOMPARE(unit.m_multiplier, 1000.0);
}

void TestUnit::failureKeepsUnit()
{
    Unit unit = unitOf(QStringLiteral("km"));
    QVERIFY(!unit.setText(QStringLiteral("kx")));
    QCOMPARE(unit.m_errorText, QStringLiteral("Unknown unit symbol: 'x'"));
    // A failed reading changes the message and nothing else.
    QCOMPARE(unit.text(), QStringLiteral("km"));
    QCOMPARE(baseText(unit), QStringLiteral("m^1"));
    QCOMPARE(unit.m_multiplier, 1000.0);
    // A later success keeps the message; the square root clears it.
    QVERIFY(unit.setText(QStringLiteral("s")));
    QCOMPARE(unit.m_errorText, QStringLiteral("Unknown unit symbol: 'x'"));
    // Besides taking the root, sqrt() clears the message, which setText leaves standing even when
    // it succeeds.
    unit.sqrt();
    QVERIFY(unit.m_errorText.isEmpty());
}

void TestUnit::tables()
{
    // The three unit lists run in parallel: one index gives the symbol, its base components and
    // its multiplier. An entry added to one must be added to the others at the same place.
    QCOMPARE(Unit::m_knownUnits.size(), 47);
    QCOMPARE(Unit::m_knownUnitsBaseComponents.size(), 47);
    QCOMPARE(Unit::m_knownUnitsBaseMultipliers.size(), 47);
    QCOMPARE(Unit::m_prefixes.size(), 21);
    QCOMPARE(Unit::m_prefixMultipliers.size(), 21);
    QCOMPARE(Unit::m_knownUnits.at(12), QString::fromUtf8("\u00b0C"));
    QCOMPARE(Unit::m_knownUnits.at(46), QStringLiteral("kat"));
    // The prefix enum values serve as indexes into the prefix list, so the order of both must
    // agree.
    QCOMPARE(Unit::m_prefixes.at(UnitComponent::PrefixMicro), QString::fromUtf8("\u00b5"));
    QCOMPARE(Unit::m_prefixes.at(UnitComponent::PrefixYocto), QStringLiteral("y"));
    QCOMPARE(Unit::m_knownUnitsBaseMultipliers.at(31), 133322.0);
    // Every symbol reads back as itself with its own multiplier.
    for (int i = 0; i < Unit::m_knownUnits.size(); ++i) {
        // Guards against a symbol being split into a prefix and another unit, as min could be into
        // m and "in".
        Unit u = unitOf(Unit::m_knownUnits.at(i));
        QCOMPARE(u.text(), Unit::m_knownUnits.at(i));
        QCOMPARE(u.m_multiplier, Unit::m_knownUnitsBaseMultipliers.at(i));
    }
}

void TestUnit::convertible_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("convertible");
    QTest::addColumn<bool>("equal");

    // Convertible asks for equal base lists; equal asks for equal multipliers as well.
    QTest::newRow("J/kg and Gy") << "J.kg^-1" << "Gy" << true << true;
    QTest::newRow("km and m") << "km" << "m" << true << false;
    // Two routes to 1e-6: 0.001 times 0.001, and 0.01 cubed. The units must count as equal all the
    // same.
    QTest::newRow("ml and cm^3") << "ml" << "cm^3" << true << true;
    QTest::newRow("celsius and kelvin") << QString::fromUtf8("\u00b0C") << "K" << false << false;
    QTest::newRow("percent and ppm") << "%" << "ppm" << false << false;
    // The substance is part of the comparison, so the same symbol without it is another unit.
    QTest::newRow("substance") << "mol[CO2]" << "mol" << false << false;
    QTest::newRow("empty units") << "" << "-" << true << true;
    // The base lists hold the same entries in a different order, so they cannot be compared place
    // by place.
    QTest::newRow("order plays no part") << "s^-1.m" << "m.s^-1" << true << true;
    QTest::newRow("degree and rad") << QString::fromUtf8("\u00b0") << "rad" << true << false;
    QTest::newRow("Gs and hours") << "Gs" << "h" << true << false;
    QTest::newRow("same length, other exponent") << "m^2" << "m^3" << false << false;
    QTest::newRow("lumen and candela") << "lm" << "cd" << true << true;
}

void TestUnit::convertible()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, convertible);
    QFETCH(bool, equal);
    Unit const ua = unitOf(a);
    Unit const ub = unitOf(b);
    QCOMPARE(ua.canConvertTo(ub), convertible);
    // Asked in both directions, as neither unit may be favoured, for instance when one base list
    // is longer.
    QCOMPARE(ub.canConvertTo(ua), convertible);
    QCOMPARE(ua == ub, equal);
    QCOMPARE(ua != ub, !equal);
}

void TestUnit::simplify_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    // Columns are the input and the text after simplify().
    QTest::newRow("m.m.m") << "m.m.m" << "m^3";
    // Merged components keep the place of their first appearance, so s stays before m.
    QTest::newRow("s.m.s.m") << "s.m.s.m" << "s^2.m^2";
    // The halves add up to 1, and an exponent of 1 is not written.
    QTest::newRow("halves") << "m^1/2.m^1/2" << "m";
    // Merging would have to give up one of the prefixes, so components that differ in prefix are
    // left alone.
    QTest::newRow("prefixes stay apart") << "km.m" << "km.m";
    QTest::newRow("substances stay apart") << "mol[C].mol" << "mol[C].mol";
    // A component whose exponents add up to 0 disappears from the text.
    QTest::newRow("time cancels") << "mm.h^-1.h" << "mm";
    QTest::newRow("all cancel") << "m.s.m^-1.s^-1" << "";
}

void TestUnit::simplify()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    Unit unit = unitOf(input);
    QString const base = baseText(unit);
    double const multiplier = unit.m_multiplier;
    unit.simplify();
    QCOMPARE(unit.text(), text);
    // Simplifying changes the writing, not the meaning: base list and multiplier must come out as
    // they went in.
    QCOMPARE(baseText(unit), base);
    QCOMPARE(unit.m_multiplier, multiplier);
}

void TestUnit::product_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    QTest::addColumn<double>("multiplier");
    // 1000 metres over 3600 seconds.
    QTest::newRow("km per hour") << "km" << "h^-1" << "km.h^-1" << "m^1 s^-1" << 0.2777777777777778;
    // An empty unit is the neutral factor on either side.
    QTest::newRow("empty and s") << "" << "s" << "s" << "s^1" << 1.0;
    QTest::newRow("s and empty") << "s" << "" << "s" << "s^1" << 1.0;
    QTest::newRow("both empty") << "" << "" << "" << "" << 1.0;
    // The product is simplified: h^-1 and h cancel in the text as well, and the 3600 drops out of
    // the multiplier.
    QTest::newRow("integrate") << "mm.h^-1" << "h" << "mm" << "m^1" << 0.001;
}

void TestUnit::product()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, text);
    QFETCH(QString, base);
    QFETCH(double, multiplier);
    Unit const ua = unitOf(a);
    Unit const ub = unitOf(b);
    Unit const p = ua * ub;
    QCOMPARE(p.text(), text);
    QCOMPARE(baseText(p), base);
    QVERIFY(near(p.m_multiplier, multiplier));
    // Compared with a fresh reading, to show that the product left its operand as it was.
    QCOMPARE(ua.text(), unitOf(a).text());
}

void TestUnit::quotient_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    QTest::addColumn<double>("multiplier");
    // The watt holds m^2, which the divisor cancels in the base list; the text still shows both,
    // as W and m are different symbols.
    QTest::newRow("W per m^2") << "W" << "m^2" << "W.m^-2" << "g^1 s^-3" << 1000.0;
    // Dividing by s^-1 negates the exponent to 1, which is then not written.
    QTest::newRow("root per inverse") << "m^1/2" << "s^-1" << "m^1/2.s" << "m^1/2 s^1" << 1.0;
    QTest::newRow("m per m") << "m" << "m" << "" << "" << 1.0;
    QTest::newRow("by empty") << "km" << "" << "km" << "m^1" << 1000.0;
    QTest::newRow("of empty") << "" << "s" << "s^-1" << "s^-1" << 1.0;
    // Only the exponent is negated; the substance stays with its component.
    QTest::newRow("substance kept") << "g[C]" << "mol[C]^2" << "g[C].mol^-2[C]"
                                    << "g^1[C] mol^-2[C]" << 1.0;
}

void TestUnit::quotient()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, text);
    QFETCH(QString, base);
    QFETCH(double, multiplier);
    Unit const ub = unitOf(b);
    Unit const q = unitOf(a) / ub;
    QCOMPARE(q.text(), text);
    QCOMPARE(baseText(q), base);
    QVERIFY(near(q.m_multiplier, multiplier));
    // A quotient whose components all cancel must also report itself as empty.
    QCOMPARE(q.isEmpty(), base.isEmpty());
    QCOMPARE(ub.text(), unitOf(b).text());
}

void TestUnit::power_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    QTest::addColumn<double>("multiplier");
    QTest::newRow("km squared") << "km" << 2 << "km^2" << "m^2" << 1e6;
    // The power 0 leaves no components and the multiplier 1, the same as an empty unit.
    QTest::newRow("zero power") << "m.s^-1" << 0 << "" << "" << 1.0;
    // The numerator is multiplied and the fraction reduced: 1/2 times 2 is 1.
    QTest::newRow("root squared") << "m^1/2" << 2 << "m" << "m^1" << 1.0;
    QTest::newRow("inverse") << "min" << -1 << "min^-1" << "s^-1" << 1.0 / 60;
}

void TestUnit::power()
{
    QFETCH(QString, input);
    QFETCH(int, n);
    QFETCH(QString, text);
    QFETCH(QString, base);
    QFETCH(double, multiplier);
    Unit unit = unitOf(input);
    // pow() changes the unit itself, unlike the operators for product and quotient, which return a
    // new one.
    unit.pow(n);
    QCOMPARE(unit.text(), text);
    QCOMPARE(baseText(unit), base);
    QVERIFY(near(unit.m_multiplier, multiplier));
}

void TestUnit::squareRoot()
{
    Unit ha = unitOf(QStringLiteral("ha"));
    ha.sqrt();
    QCOMPARE(ha.text(), QStringLiteral("ha^1/2"));
    QCOMPARE(baseText(ha), QStringLiteral("m^1"));
    // The root of the 10000 square metres in a hectare.
    QCOMPARE(ha.m_multiplier, 100.0);

    // The two factors are merged as the root is taken: the text is "m", not two components of
    // m^1/2.
    Unit mm = unitOf(QStringLiteral("m.m"));
    mm.sqrt();
    QCOMPARE(mm.text(), QStringLiteral("m"));
    QCOMPARE(baseText(mm), QStringLiteral("m^1"));

    Unit cleared = unitOf(QStringLiteral("kg"));
    cleared.m_errorText = QStringLiteral("old");
    cleared.clear();
    QVERIFY(cleared.isEmpty());
    QVERIFY(cleared.m_components.isEmpty());
    QCOMPARE(cleared.m_multiplier, 1.0);
    // clear() empties the components and resets the multiplier but keeps the message, unlike
    // sqrt().
    QCOMPARE(cleared.m_errorText, QStringLiteral("old"));
}

void TestUnit::addBaseComponents()
{
    Unit unit;
    QList<UnitBaseComponent> target{UnitBaseComponent(QStringLiteral("m"), 1, 2)};
    // m^1/2 + (m^1 s^-2)^(2/3)[none] -> m^7/6, s^-4/3
    unit.addBaseComponents({UnitBaseComponent(QStringLiteral("m"), 1, 1),
                            UnitBaseComponent(QStringLiteral("s"), -2, 1)},
                           2, 3, &target, QString());
    // The m entry is added to, 1/2 + 2/3 = 7/6, while s has no entry yet and is appended with -2
    // times 2/3 = -4/3.
    QCOMPARE(target.size(), 2);
    QCOMPARE(target.at(0).m_exponentNumerator, 7);
    QCOMPARE(target.at(0).m_exponentDenominator, 6);
    QCOMPARE(target.at(1).m_exponentNumerator, -4);
    QCOMPARE(target.at(1).m_exponentDenominator, 3);
    // Another substance is another entry; reaching zero keeps the entry.
    unit.addBaseComponents({UnitBaseComponent(QStringLiteral("m"), 1, 1)}, 1, 1, &target,
                           QStringLiteral("C"));
    // -4/3 + 4/3 is 0, stored as 0/1 in the same place. Dropping such entries is therefore not
    // this method's work, though the base list of a unit that was read has none.
    unit.addBaseComponents({UnitBaseComponent(QStringLiteral("s"), 4, 3)}, 1, 1, &target, QString());
    QCOMPARE(target.size(), 3);
    QCOMPARE(target.at(2).m_substance, QStringLiteral("C"));
    QCOMPARE(target.at(1).m_exponentNumerator, 0);
    QCOMPARE(target.at(1).m_exponentDenominator, 1);
    // A null target must be accepted; the check is that the call returns.
    unit.addBaseComponents({UnitBaseComponent(QStringLiteral("m"), 1, 1)}, 1, 1, nullptr, QString());
}

void TestUnit::convertValues_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("converted");
    QTest::addColumn<double>("factor");
    // The factor is the multiplier of the source over that of the target: 1e-6 / 1e-3 is 0.001.
    QTest::newRow("um to mm") << QString::fromUtf8("\u00b5m") << "mm" << true << 0.001;
    QTest::newRow("m to m") << "m" << "m" << true << 1.0;
    QTest::newRow("mm/h to m/s") << "mm.h^-1" << "m.s^-1" << true << 0.001 / 3600;
    QTest::newRow("h to min") << "h" << "min" << true << 60.0;
    // When the units do not match, the result is false and the values stay as they were, hence the
    // factor 1.
    QTest::newRow("celsius to kelvin") << QString::fromUtf8("\u00b0C") << "K" << false << 1.0;
    // A text that cannot be read is treated in the same way.
    QTest::newRow("unreadable") << "kx" << "m" << false << 1.0;
}

void TestUnit::convertValues()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, converted);
    QFETCH(double, factor);
    QVector<double> values{2.0, -3.5};
    // The values are converted in place: for h to min, 2 becomes 120 and -3.5 becomes -210.
    QCOMPARE(Unit::convertValues(from, to, &values), converted);
    QVERIFY(near(values.at(0), 2.0 * factor));
    QVERIFY(near(values.at(1), -3.5 * factor));
}

QTEST_GUILESS_MAIN(TestUnit)
#include "test_unit.moc"
