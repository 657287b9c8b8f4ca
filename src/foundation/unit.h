#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// One factor of a dimension: a base symbol to a reduced rational power, for
// one substance (the text in square brackets after a factor, or empty).
class UnitBaseComponent
{
public:
    UnitBaseComponent(QString symbol = QString(), int exponentNumerator = 1,
                      int exponentDenominator = 1, QString substance = QString());
    virtual ~UnitBaseComponent();

    // Stores numerator/denominator reduced, the sign on the numerator, 0 as
    // 0/1; a denominator of 0 counts as 1.
    void setExponent(int numerator, int denominator);
    bool hasExponentOne() const { return m_exponentNumerator == 1 && m_exponentDenominator == 1; }

    static unsigned int gcd(unsigned int u, unsigned int v);

    QString m_symbol;
    int m_exponentNumerator = 1;
    int m_exponentDenominator = 1;
    QString m_substance;
};

// One factor as written: a known unit symbol with an optional prefix.
class UnitComponent : public UnitBaseComponent
{
public:
    // The position in Unit::m_prefixes; PrefixNone for no prefix.
    enum Prefix {
        PrefixCenti, PrefixMilli, PrefixMicroU, PrefixMicro, PrefixKilo, PrefixMega, PrefixGiga,
        PrefixDeca, PrefixDeci, PrefixNano, PrefixHecto, PrefixTera, PrefixPeta, PrefixExa,
        PrefixZetta, PrefixYotta, PrefixPico, PrefixFemto, PrefixAtto, PrefixZepto, PrefixYocto,
        PrefixNone
    };

    UnitComponent(QString symbol = QString(), int exponentNumerator = 1,
                  int exponentDenominator = 1, Prefix prefix = PrefixNone,
                  QString substance = QString());
    ~UnitComponent() override;

    // prefix, symbol, "^n" or "^n/d" unless 1/1, "[substance]" unless empty
    QString text() const;
    // Same symbol, prefix and substance; the exponents may differ.
    bool sameFactor(UnitComponent const &other) const;

    Prefix m_prefix = PrefixNone;
};

// A unit of measure read from text such as "µmol.m^-2.s^-1": the factors as
// written, the dimension in base factors, and the multiplier into the
// (gram-based) base units.
class Unit
{
public:
    Unit();
    virtual ~Unit();

    bool setText(QString text);
    QString text() const;

    void addBaseComponents(QList<UnitBaseComponent> components, int exponentNumerator,
                           int exponentDenominator, QList<UnitBaseComponent> *target,
                           QString substance) const;

    bool canConvertTo(Unit const &other) const;
    bool operator==(Unit const &other) const;
    bool operator!=(Unit const &other) const;
    void simplify();
    Unit operator*(Unit const &other) const;
    Unit operator/(Unit const &other) const;
    void pow(int n);
    void sqrt();
    void clear();
    bool isEmpty() const;

    // The factor that turns values in fromUnit into values in toUnit; false
    // (and no factor) when either text does not read or they do not convert.
    static bool conversionFactor(QString const &fromUnit, QString const &toUnit, double *factor);
    // Multiplies the values by that factor unless it is exactly 1; returns
    // false and leaves them when there is no conversion.
    static bool convertValues(QString const &fromUnit, QString const &toUnit,
                              QVector<double> *values);

    double m_multiplier = 1.0;
    QString m_errorText;
    QList<UnitComponent> m_components;
    QList<UnitBaseComponent> m_baseComponents;

    static QStringList initKnownUnits();
    static QList<QList<UnitBaseComponent>> initKnownUnitsBaseComponents();
    static QList<double> initKnownUnitsBaseMultipliers();
    static QStringList initPrefixes();
    static QList<double> initPrefixMultipliers();

    static QStringList const m_knownUnits;
    static QList<QList<UnitBaseComponent>> const m_knownUnitsBaseComponents;
    static QList<double> const m_knownUnitsBaseMultipliers;
    static QStringList const m_prefixes;
    static QList<double> const m_prefixMultipliers;
};
