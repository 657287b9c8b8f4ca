/*
 * Parses unit texts such as "kg.m.s^-2", and converts, compares and combines the units they stand
 * for. setText() splits the text at dots, looks each symbol up in static tables and builds two
 * lists, the factors as written and their merged base units, with one multiplier that leads to the
 * base units. Conversion and comparison use the base list and the multiplier, while text() and
 * simplify() work on the written factors. Multiplication and division go through text: they join
 * the operands' texts, parse the result and simplify it.
 */
#include "unit.h"

#include <QtMath>

#include <cmath>
#include <limits>

namespace {

// These two stand above the unit tables because initKnownUnits() and initPrefixes() read them
// during static initialisation. Across translation units that order is not fixed, so static
// objects elsewhere must not parse units in their constructors.
QString const degree = QString(QChar(0xB0));
QString const micro = QString(QChar(0xB5));

// Reduces a/b as setExponent() does, in 64 bits so that the products of
// addBaseComponents() and simplify() do not overflow before the reduction.
void reduce(qint64 &a, qint64 &b)
{
    // A zero denominator counts as 1. The sign then moves to the numerator, so 2/-4 ends as -1/2
    // and equal exponents have equal fields, which canConvertTo() relies on.
    if (b == 0)
        b = 1;
    if (b < 0) {
        a = -a;
        b = -b;
    }
    // Euclid's algorithm on the magnitudes. With a numerator of 0 it ends with x = b, so 0/5
    // becomes 0/1.
    quint64 x = quint64(a < 0 ? -a : a);
    quint64 y = quint64(b);
    while (y != 0) {
        quint64 const r = x % y;
        x = y;
        y = r;
    }
    if (x > 1) {
        a /= qint64(x);
        b /= qint64(x);
    }
}

bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// False when the reduced exponent does not fit the 32-bit fields; they then
// hold a cut value, so readers must not keep it.
bool setReduced(UnitBaseComponent &component, qint64 a, qint64 b)
{
    reduce(a, b);
    component.m_exponentNumerator = int(a);
    component.m_exponentDenominator = int(b);
    return fitsInt(a) && fitsInt(b);
}

// Products of two 32-bit exponents fit 64 bits, and so does their sum of two;
// the factors of a single addition stay within that.
bool addBaseComponentsInto(QList<UnitBaseComponent> const &components, qint64 exponentNumerator,
                           qint64 exponentDenominator, QList<UnitBaseComponent> *target,
                           QString const &substance)
{
    bool fits = true;
    for (UnitBaseComponent const &f : components) {
        qint64 fn = qint64(f.m_exponentNumerator) * exponentNumerator;
        qint64 fd = qint64(f.m_exponentDenominator) * exponentDenominator;
        reduce(fn, fd);
        // Base units merge only when the substance matches as well as the symbol: grams of one
        // substance and grams of another stay separate entries.
        auto found = std::find_if(target->begin(), target->end(), [&](UnitBaseComponent const &e) {
            return e.m_symbol == f.m_symbol && e.m_substance == substance;
        });
        if (found != target->end()) {
            // The addition below multiplies these by 32-bit fields, and larger values could
            // overflow 64 bits. The factor is skipped and the result reports it, so a target list
            // is incomplete after false.
            if (!fitsInt(fn) || !fitsInt(fd)) {
                fits = false;
                continue;
            }
            // Adds the fractions over a common denominator: 1/2 in the list plus 1/3 gives (1 * 3
            // + 2 * 1) / (3 * 2) = 5/6. setReduced() stands before && so that it still runs when
            // an earlier factor did not fit.
            fits = setReduced(*found, qint64(found->m_exponentNumerator) * fd + found->m_exponentDenominator * fn,
                              fd * found->m_exponentDenominator)
                && fits;
        } else {
            UnitBaseComponent added = f;
            fits = setReduced(added, fn, fd) && fits;
            added.m_substance = substance;
            target->append(added);
        }
    }
    return fits;
}

// A decimal 32-bit integer with an optional sign and nothing else.
bool readInteger(QString const &text, int *value)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // An empty text and a lone sign have no digits and are refused.
    if (i == text.size())
        return false;
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        QChar const c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        result = result * 10 + (c.unicode() - '0');
        // Stopping here keeps the 64-bit sum from overflowing on long digit strings. One above the
        // maximum is let through for the negative case: "-2147483648" is read, while "2147483648"
        // fails at the check after the sign.
        if (result > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        result = -result;
    if (result > std::numeric_limits<int>::max())
        return false;
    *value = int(result);
    return true;
}

void removeZeroExponents(QList<UnitComponent> &components)
{
    components.erase(std::remove_if(components.begin(), components.end(),
                                    [](UnitComponent const &c) { return c.m_exponentNumerator == 0; }),
                     components.end());
}

void removeZeroExponents(QList<UnitBaseComponent> &components)
{
    components.erase(std::remove_if(components.begin(), components.end(),
                                    [](UnitBaseComponent const &c) { return c.m_exponentNumerator == 0; }),
                     components.end());
}

// Strips the dot left over when an operand of * or / has an empty text. ".s" becomes "s", and "."
// becomes an empty text; setText() would refuse the empty part beside such a dot as an unknown
// symbol.
QString joined(QString text)
{
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    return text;
}

} // namespace

// --- UnitBaseComponent -------------------------------------------------------

UnitBaseComponent::UnitBaseComponent(QString symbol, int exponentNumerator,
                                     int exponentDenominator, QString substance)
    : m_symbol(std::move(symbol))
    , m_substance(std::move(substance))
{
    setExponent(exponentNumerator, exponentDenominator);
}

UnitBaseComponent::~UnitBaseComponent() = default;

void UnitBaseComponent::setExponent(int numerator, int denominator)
{
    setReduced(*this, numerator, denominator);
}

// Euclid's algorithm: 12 and 18 go through (18, 12), (12, 6) and (6, 0) to give 6. If one argument
// is 0 the result is the other.
unsigned int UnitBaseComponent::gcd(unsigned int u, unsigned int v)
{
    while (v != 0) {
        unsigned int const r = u % v;
        u = v;
        v = r;
    }
    return u;
}

// --- UnitComponent -----------------------------------------------------------

UnitComponent::UnitComponent(QString symbol, int exponentNumerator, int exponentDenominator,
                             Prefix prefix, QString substance)
    : UnitBaseComponent(std::move(symbol), exponentNumerator, exponentDenominator,
                        std::move(substance))
    , m_prefix(prefix)
{
}

UnitComponent::~UnitComponent() = default;

// Writes the form that setText() reads, such as "mm^2" or "g^1/2[NaCl]". The operators * and /
// parse this text again, so a change of syntax here has to be made in setText() too.
QString UnitComponent::text() const
{
    QString result;
    if (m_prefix != PrefixNone)
        result += Unit::m_prefixes.value(m_prefix);
    result += m_symbol;
    if (!hasExponentOne()) {
        result += QLatin1Char('^') + QString::number(m_exponentNumerator);
        if (m_exponentDenominator != 1)
            result += QLatin1Char('/') + QString::number(m_exponentDenominator);
    }
    if (!m_substance.isEmpty())
        result += QLatin1Char('[') + m_substance + QLatin1Char(']');
    return result;
}

// The prefix counts, so simplify() leaves "mm.m" as two factors: adding their exponents would lose
// the factor of 1000 between them.
bool UnitComponent::sameFactor(UnitComponent const &other) const
{
    return m_symbol == other.m_symbol && m_prefix == other.m_prefix
        && m_substance == other.m_substance;
}

// --- Unit tables -------------------------------------------------------------

QStringList Unit::initKnownUnits()
{
    return {QStringLiteral("m"),   QStringLiteral("ha"),  QStringLiteral("l"),
            QStringLiteral("g"),   QStringLiteral("t"),   QStringLiteral("Da"),
            QStringLiteral("s"),   QStringLiteral("min"), QStringLiteral("h"),
            QStringLiteral("d"),   QStringLiteral("A"),   QStringLiteral("K"),
            degree + QLatin1Char('C'), QStringLiteral("rad"), degree,
            QStringLiteral("mol"), QStringLiteral("#"),   QStringLiteral("%"),
            QStringLiteral("ppm"), QStringLiteral("ppb"), QStringLiteral("ppt"),
            QStringLiteral("ppq"), QStringLiteral("b"),   QStringLiteral("B"),
            QStringLiteral("cd"),  QStringLiteral("lm"),  QStringLiteral("lx"),
            QStringLiteral("Hz"),  QStringLiteral("N"),   QStringLiteral("Pa"),
            QStringLiteral("bar"), QStringLiteral("mmHg"), QStringLiteral("J"),
            QStringLiteral("eV"),  QStringLiteral("W"),   QStringLiteral("C"),
            QStringLiteral("V"),   QStringLiteral("F"),   QStringLiteral("Ohm"),
            QStringLiteral("S"),   QStringLiteral("Wb"),  QStringLiteral("T"),
            QStringLiteral("H"),   QStringLiteral("Bq"),  QStringLiteral("Gy"),
            QStringLiteral("Sv"),  QStringLiteral("kat")};
}

// Entry i belongs to entry i of initKnownUnits() and of initKnownUnitsBaseMultipliers(). A new
// unit needs the same position in all three lists, or lookups pair a symbol with another unit's
// dimensions or size.
QList<QList<UnitBaseComponent>> Unit::initKnownUnitsBaseComponents()
{
    auto b = [](char const *symbol, int exponent) {
        return UnitBaseComponent(QString::fromLatin1(symbol), exponent, 1);
    };
    // Degrees Celsius are a base unit of their own, apart from K. Conversion here is a plain
    // multiplication and cannot express the offset between the two scales.
    QString const celsius = degree + QLatin1Char('C');
    return {
        {b("m", 1)},                                      // m
        {b("m", 2)},                                      // ha
        {b("m", 3)},                                      // l
        {b("g", 1)},                                      // g
        {b("g", 1)},                                      // t
        {b("g", 1)},                                      // Da
        {b("s", 1)},                                      // s
        {b("s", 1)},                                      // min
        {b("s", 1)},                                      // h
        {b("s", 1)},                                      // d
        {b("A", 1)},                                      // A
        {b("K", 1)},                                      // K
        {UnitBaseComponent(celsius, 1, 1)},               // °C
        {b("rad", 1)},                                    // rad
        {b("rad", 1)},                                    // °
        {b("mol", 1)},                                    // mol
        {b("#", 1)},                                      // #
        {b("%", 1)},                                      // %
        {b("ppm", 1)},                                    // ppm
        {b("ppb", 1)},                                    // ppb
        {b("ppt", 1)},                                    // ppt
        {b("ppq", 1)},                                    // ppq
        {b("b", 1)},                                      // b
        {b("B", 1)},                                      // B
        {b("cd", 1)},                                     // cd
        {b("cd", 1)},                                     // lm
        {b("cd", 1), b("m", -2)},                         // lx
        {b("s", -1)},                                     // Hz
        {b("m", 1), b("g", 1), b("s", -2)},               // N
        {b("m", -1), b("g", 1), b("s", -2)},              // Pa
        {b("m", -1), b("g", 1), b("s", -2)},              // bar
        {b("m", -1), b("g", 1), b("s", -2)},              // mmHg
        {b("m", 2), b("g", 1), b("s", -2)},               // J
        {b("m", 2), b("g", 1), b("s", -2)},               // eV
        {b("m", 2), b("g", 1), b("s", -3)},               // W
        {b("s", 1), b("A", 1)},                           // C
        {b("m", 2), b("g", 1), b("s", -3), b("A", -1)},   // V
        {b("m", -2), b("g", -1), b("s", 4), b("A", 2)},   // F
        {b("m", 2), b("g", 1), b("s", -3), b("A", -2)},   // Ohm
        {b("m", -2), b("g", -1), b("s", 3), b("A", 2)},   // S
        {b("m", 2), b("g", 1), b("s", -2), b("A", -1)},   // Wb
        {b("g", 1), b("s", -2), b("A", -1)},              // T
        {b("m", 2), b("g", 1), b("s", -2), b("A", -2)},   // H
        {b("s", -1)},                                     // Bq
        {b("m", 2), b("s", -2)},                          // Gy
        {b("m", 2), b("s", -2)},                          // Sv
        {b("mol", 1), b("s", -1)},                        // kat
    };
}

// How many base units one known unit holds. Mass is counted in grams, not kilograms, so N is 1000
// (g.m.s^-2), Pa is 1000 and bar is 100000 * 1000 = 100000000.
QList<double> Unit::initKnownUnitsBaseMultipliers()
{
    return {1,      10000,  0.001,          1,     1000000, 1.66053886e-24,
            1,      60,     3600,           86400, 1,       1,
            1,      1,      0.017453292519943295, 1, 1,     1,
            1,      1,      1,              1,     1,       1,
            1,      1,      1,              1,     1000,    1000,
            100000000, 133322, 1000,        1.60217653e-16, 1000, 1,
            1000,   0.001,  1000,           0.001, 1000,    1000,
            1000,   1,      1,              1,     1};
}

// The position of a prefix is also its UnitComponent::Prefix value, so reordering needs the enum
// changed with it. setText() takes the first prefix that matches, which is why "da" stands before
// "d": with "d" first, "dag" would leave "ag", an unknown unit.
QStringList Unit::initPrefixes()
{
    return {QStringLiteral("c"), QStringLiteral("m"), QStringLiteral("u"), micro,
            QStringLiteral("k"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("da"),
            QStringLiteral("d"), QStringLiteral("n"), QStringLiteral("h"), QStringLiteral("T"),
            QStringLiteral("P"), QStringLiteral("E"), QStringLiteral("Z"), QStringLiteral("Y"),
            QStringLiteral("p"), QStringLiteral("f"), QStringLiteral("a"), QStringLiteral("z"),
            QStringLiteral("y")};
}

// Runs parallel to initPrefixes(). "u" and the micro sign are two entries with the same value of
// 1e-6.
QList<double> Unit::initPrefixMultipliers()
{
    return {0.01, 0.001, 1e-6, 1e-6, 1e3,   1e6,   1e9,   10,    0.1,   1e-9, 100,
            1e12, 1e15,  1e18, 1e21, 1e24,  1e-12, 1e-15, 1e-18, 1e-21, 1e-24};
}

// Defined in this order on purpose: static initialisation runs in order.
QStringList const Unit::m_knownUnits = Unit::initKnownUnits();
QList<QList<UnitBaseComponent>> const Unit::m_knownUnitsBaseComponents
    = Unit::initKnownUnitsBaseComponents();
QList<double> const Unit::m_knownUnitsBaseMultipliers = Unit::initKnownUnitsBaseMultipliers();
QStringList const Unit::m_prefixes = Unit::initPrefixes();
QList<double> const Unit::m_prefixMultipliers = Unit::initPrefixMultipliers();

// --- Unit reading and writing ------------------------------------------------

Unit::Unit() = default;

Unit::~Unit() = default;

// Works on local lists and stores them at the end, so a refused text leaves the previous unit as
// it was and sets m_errorText. An empty text and "-" both mean a unit without dimension.
bool Unit::setText(QString text)
{
    text.remove(QChar(0x2028));
    QString compact = text;
    compact.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    if (compact.isEmpty() || compact == QLatin1String("-")) {
        clear();
        return true;
    }

    double multiplier = 1.0;
    QList<UnitComponent> components;
    QList<UnitBaseComponent> baseComponents;
    // The split comes before brackets are read, so a dot inside a substance cuts it in two and the
    // bracket count refuses the text. An empty part, as in "m..s", fails as an unknown symbol.
    QStringList const parts = text.split(QLatin1Char('.'));
    for (QString part : parts) {
        QString substance;
        int const opens = part.count(QLatin1Char('['));
        int const closes = part.count(QLatin1Char(']'));
        if (opens > 0 || closes > 0) {
            if (opens != 1 || closes != 1) {
                m_errorText = QStringLiteral("Too many or too few substance square brackets");
                return false;
            }
            int const open = part.indexOf(QLatin1Char('['));
            int const close = part.indexOf(QLatin1Char(']'));
            if (close < open) {
                m_errorText = QStringLiteral("Invalid order of the substance square brackets");
                return false;
            }
            // The substance is taken out before blanks are removed from the rest, so a name of
            // several words keeps single spaces between them.
            substance = part.mid(open + 1, close - open - 1).simplified();
            part.remove(open, close - open + 1);
        }
        part.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));

        QString symbol = part;
        int numerator = 1;
        int denominator = 1;
        int const caret = part.indexOf(QLatin1Char('^'));
        if (caret >= 0) {
            symbol = part.left(caret);
            QString const exponent = part.mid(caret + 1);
            if (exponent.contains(QLatin1Char('/'))) {
                QStringList const pieces = exponent.split(QLatin1Char('/'));
                // A zero denominator would make the multiplier infinite.
                if (pieces.size() != 2 || !readInteger(pieces.at(0), &numerator)
                    || !readInteger(pieces.at(1), &denominator) || denominator == 0) {
                    m_errorText = QStringLiteral("Problem with exponent fraction: '%1'").arg(exponent);
                    return false;
                }
            } else if (!readInteger(exponent, &numerator)) {
                m_errorText = QStringLiteral("Problem with exponent: '%1'").arg(exponent);
                return false;
            }
        }
        // An exponent whose reduced form or whose unit's multiplier does not
        // fit is refused with the message of the exponent written.
        auto const exponentProblem = [&]() {
            // A part without "^" has the exponent 1.
            QString const exponent = caret >= 0 ? part.mid(caret + 1) : QStringLiteral("1");
            m_errorText = exponent.contains(QLatin1Char('/'))
                ? QStringLiteral("Problem with exponent fraction: '%1'").arg(exponent)
                : QStringLiteral("Problem with exponent: '%1'").arg(exponent);
            return false;
        };
        // Reducing can push a value out of range as well as shrink it: "-2147483648/-1" becomes
        // 2147483648, one more than an int holds.
        qint64 reducedNumerator = numerator;
        qint64 reducedDenominator = denominator;
        reduce(reducedNumerator, reducedDenominator);
        if (!fitsInt(reducedNumerator) || !fitsInt(reducedDenominator))
            return exponentProblem();
        double const power = double(numerator) / double(denominator);

        // The whole symbol is tried before a prefix is split off. This keeps "min" the minute,
        // "cd" the candela and "Pa" the pascal, although each begins with a prefix letter.
        int known = m_knownUnits.indexOf(symbol);
        UnitComponent::Prefix prefix = UnitComponent::PrefixNone;
        if (known < 0) {
            int p = 0;
            while (p < m_prefixes.size() && !symbol.startsWith(m_prefixes.at(p)))
                ++p;
            if (p == m_prefixes.size()) {
                m_errorText = QStringLiteral("Unknown unit symbol: '%1'").arg(symbol);
                return false;
            }
            // There is one attempt only: if the remainder is not a known unit, no later prefix is
            // tried.
            symbol.remove(0, m_prefixes.at(p).size());
            known = m_knownUnits.indexOf(symbol);
            if (known < 0) {
                m_errorText = QStringLiteral("Unknown unit symbol: '%1'").arg(symbol);
                return false;
            }
            prefix = UnitComponent::Prefix(p);
            // The exponent applies to the prefix as well as the unit: "cm^2" gives 0.01 squared,
            // or 0.0001, times 1 for the metre.
            multiplier *= std::pow(m_prefixMultipliers.at(p), power);
        }
        multiplier *= std::pow(m_knownUnitsBaseMultipliers.at(known), power);
        // Large exponents can drive the running product to infinity or to 0. Either would spoil
        // the division in conversionFactor(), so the text is refused at the part where it happens.
        if (!std::isfinite(multiplier) || multiplier == 0.0)
            return exponentProblem();

        UnitComponent const component(symbol, int(reducedNumerator), int(reducedDenominator), prefix,
                                      substance);
        components.append(component);
        // The reduced exponent spreads over the unit's base units: "N^2" adds m^2, g^2 and s^-4.
        // On overflow the half-filled local list is dropped with the return.
        if (!addBaseComponentsInto(m_knownUnitsBaseComponents.at(known), component.m_exponentNumerator,
                                   component.m_exponentDenominator, &baseComponents, substance))
            return exponentProblem();
    }

    // Cancelled base units go, but the written factors stay: "m.m^-1" keeps both for text() until
    // simplify() runs, while its base list is empty.
    removeZeroExponents(baseComponents);
    m_components = components;
    m_baseComponents = baseComponents;
    m_multiplier = multiplier;
    return true;
}

QString Unit::text() const
{
    QStringList texts;
    for (UnitComponent const &component : m_components)
        texts.append(component.text());
    return texts.join(QLatin1Char('.'));
}

void Unit::addBaseComponents(QList<UnitBaseComponent> components, int exponentNumerator,
                             int exponentDenominator, QList<UnitBaseComponent> *target,
                             QString substance) const
{
    if (target)
        addBaseComponentsInto(components, exponentNumerator, exponentDenominator, target, substance);
}

// --- Unit algebra ------------------------------------------------------------

bool Unit::canConvertTo(Unit const &other) const
{
    // Entries are distinct in symbol and substance because setText() merges them, so with equal
    // sizes it is enough to find a partner for each entry of one side. The order of the entries
    // does not matter. Exponents are in lowest terms and can be compared field by field.
    if (m_baseComponents.size() != other.m_baseComponents.size())
        return false;
    for (UnitBaseComponent const &a : m_baseComponents) {
        bool const partnered = std::any_of(
            other.m_baseComponents.cbegin(), other.m_baseComponents.cend(),
            [&](UnitBaseComponent const &b) {
                return a.m_symbol == b.m_symbol && a.m_exponentNumerator == b.m_exponentNumerator
                    && a.m_exponentDenominator == b.m_exponentDenominator
                    && a.m_substance == b.m_substance;
            });
        if (!partnered)
            return false;
    }
    return true;
}

bool Unit::operator==(Unit const &other) const
{
    double const a = m_multiplier;
    double const b = other.m_multiplier;
    // Multipliers may differ by one part in 10^12, since different spellings round differently:
    // "l" has 0.001 and "dm^3" has 0.1 cubed. The written factors are not compared, so "N" equals
    // "kg.m.s^-2".
    return canConvertTo(other) && std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool Unit::operator!=(Unit const &other) const
{
    return !(*this == other);
}

// Merges written factors with the same prefix, symbol and substance into the first of them. The
// base units and the multiplier stay untouched, because the product as a whole does not change.
void Unit::simplify()
{
    for (int i = 0; i < m_components.size(); ++i) {
        UnitComponent &first = m_components[i];
        for (int j = i + 1; j < m_components.size();) {
            UnitComponent const &later = m_components.at(j);
            if (!first.sameFactor(later)) {
                ++j;
                continue;
            }
            // Widened to 64 bits before multiplying. Two factors "m^1/2" give (1 * 2 + 1 * 2) / (2
            // * 2) = 4/4, stored as 1/1.
            qint64 const a = first.m_exponentNumerator;
            qint64 const b = first.m_exponentDenominator;
            qint64 const c = later.m_exponentNumerator;
            qint64 const d = later.m_exponentDenominator;
            setReduced(first, a * d + c * b, b * d);
            // The next factor slides into position j, so j must not advance here.
            m_components.removeAt(j);
        }
    }
    // Zeros are removed after the loops, so a factor that has cancelled can still take up a later
    // one: "m.m^-1.m^2" goes from 1 to 0 to 2 and ends as "m^2".
    removeZeroExponents(m_components);
}

Unit Unit::operator*(Unit const &other) const
{
    Unit result;
    // Parsing the joined text rebuilds the base units and the multiplier along with the factors,
    // so the three stay consistent with each other.
    result.setText(joined(text() + QLatin1Char('.') + other.text()));
    result.simplify();
    return result;
}

Unit Unit::operator/(Unit const &other) const
{
    QStringList inverse;
    for (UnitComponent component : other.m_components) {
        // Dividing is multiplying by the factors with negated exponents: "m" divided by "s^2" is
        // parsed from "m.s^-2". The loop variable is a copy, so the divisor is not changed.
        component.setExponent(-component.m_exponentNumerator, component.m_exponentDenominator);
        inverse.append(component.text());
    }
    Unit result;
    result.setText(joined(text() + QLatin1Char('.') + inverse.join(QLatin1Char('.'))));
    result.simplify();
    return result;
}

// Exponents and multiplier change together, or conversion would break: "km" to the power 2 becomes
// "km^2" with 1000000. A power of 0 removes the factors and leaves the multiplier at 1; a negative
// power inverts the unit.
void Unit::pow(int n)
{
    for (UnitComponent &c : m_components)
        setReduced(c, qint64(n) * c.m_exponentNumerator, c.m_exponentDenominator);
    for (UnitBaseComponent &c : m_baseComponents)
        setReduced(c, qint64(n) * c.m_exponentNumerator, c.m_exponentDenominator);
    m_multiplier = std::pow(m_multiplier, n);
    removeZeroExponents(m_components);
    removeZeroExponents(m_baseComponents);
}

void Unit::sqrt()
{
    m_errorText.clear();
    // Merging first gives the shorter result: "m.m" becomes "m^2" and then "m", where halving each
    // factor would leave "m^1/2.m^1/2". The base units were merged when the text was parsed.
    simplify();
    // Halves an exponent by doubling its denominator, in 64 bits so that the doubling cannot
    // overflow before the reduction.
    for (UnitComponent &c : m_components)
        setReduced(c, c.m_exponentNumerator, qint64(2) * c.m_exponentDenominator);
    for (UnitBaseComponent &c : m_baseComponents)
        setReduced(c, c.m_exponentNumerator, qint64(2) * c.m_exponentDenominator);
    m_multiplier = std::sqrt(m_multiplier);
}

// Leaves a unit without dimension whose multiplier is 1, the neutral value for multiplication.
// m_errorText is not touched.
void Unit::clear()
{
    m_components.clear();
    m_baseComponents.clear();
    m_multiplier = 1.0;
}

// Asks for dimension, not for text: "mm.m^-1" counts as empty because its base units cancel,
// although it has written factors and a multiplier of 0.001.
bool Unit::isEmpty() const
{
    return m_baseComponents.isEmpty();
}

bool Unit::conversionFactor(QString const &fromUnit, QString const &toUnit, double *factor)
{
    Unit from;
    Unit to;
    // False covers both a text that cannot be parsed and units of different dimension or
    // substance; *factor is then left as it was. A null factor turns the call into a plain test of
    // convertibility.
    if (!from.setText(fromUnit) || !to.setText(toUnit) || !from.canConvertTo(to))
        return false;
    if (factor)
        *factor = from.m_multiplier / to.m_multiplier;
    return true;
}

bool Unit::convertValues(QString const &fromUnit, QString const &toUnit, QVector<double> *values)
{
    double factor = 1.0;
    if (!conversionFactor(fromUnit, toUnit, &factor))
        return false;
    // With a factor of 1 the loop is skipped, which also spares a shared QVector the copy that
    // writing access would cause. The values are untouched when the units do not convert.
    if (values && factor != 1.0) {
        for (double &value : *values)
            value *= factor;
    }
    return true;
}
