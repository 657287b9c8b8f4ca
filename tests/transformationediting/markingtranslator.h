#pragma once

#include <QString>
#include <QTranslator>

// Marks each text it is asked for under one context as "<text>", so a test
// sees which texts pass through the translation and under which context.
class MarkingTranslator : public QTranslator
{
public:
    explicit MarkingTranslator(QString context) : m_context(std::move(context)) {}
    bool isEmpty() const override { return false; }
    QString translate(char const *context, char const *sourceText, char const * = nullptr, int = -1) const override
    {
        if (QLatin1String(context) != m_context)
            return QString();
        return QStringLiteral("<") + QString::fromUtf8(sourceText) + QStringLiteral(">");
    }

private:
    QString m_context;
};
