/*
 * Shared pieces for dialogs that exchange XML with the service: the declaration that opens a
 * request body, and the handling of what a reply holds besides its records. A dialog starts a read
 * with readReply(), passes elements to frameElement() to have errors and debug lines dealt with,
 * and fills its combo boxes from the entries it collected. Nothing here keeps state between calls;
 * the only order that matters is that of replies, which readReply() holds back through the sender.
 */
#include "setupreplyframe.h"

#include "prompt.h"
#include "setupchainprogress.h"
#include "setuprequestsender.h"
#include "slicedread.h"
#include "xml.h"

#include <QComboBox>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace SetupReplyFrame {

QByteArray declaration(bool blank)
{
    QByteArray text("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    if (blank)
        text += ' ';
    return text;
}

QObject *readReply(Xml *parser, SetupRequestSender *sender, QByteArray const &body, char const *className,
                   QWidget *window, std::function<void(bool parsed)> done)
{
    // The callback must exist before it is known whether the read goes on in slices, so it shares
    // this cell and finds the resume function there later. A body read at once returns null and
    // leaves the cell empty, and no delivery is deferred.
    auto resume = std::make_shared<std::function<void()>>();
    QObject *const read = readBody(parser, body, className, window, [resume, done = std::move(done)](bool parsed) {
        done(parsed);
        if (*resume)
            (*resume)();
    });
    if (read)
        *resume = sender->deferDelivery();
    return read;
}

void showServiceError(QWidget *parent, QXmlStreamAttributes const &attributes)
{
    Prompt::critical(parent, QStringLiteral("Quorvane Webservice Error"), SetupChainBreak::serviceErrorText(attributes));
}

void writeDebugElement(char const *className, QXmlStreamAttributes const &attributes)
{
    qDebug().noquote() << QString::fromLatin1(className) + QStringLiteral("::parseElement - Debug - Message:")
                       << attributes.value(QLatin1String("Message")).toString() + QLatin1Char('@')
                              + attributes.value(QLatin1String("Path")).toString();
}

int intAttribute(QXmlStreamAttributes const &attributes, QLatin1String name)
{
    return attributes.value(name).toString().toInt();
}

FrameElement frameElement(QWidget *parent, QString const &name, QXmlStreamAttributes const &attributes,
                          char const *className)
{
    if (name == QLatin1String("Error")) {
        showServiceError(parent, attributes);
        return FrameElement::Error;
    }
    if (name == QLatin1String("Debug")) {
        writeDebugElement(className, attributes);
        return FrameElement::Debug;
    }
    return FrameElement::None;
}

void fillCombo(QComboBox *combo, QList<QPair<QString, int>> entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](auto const &a, auto const &b) { return a.first < b.first; });
    combo->clear();
    for (auto const &entry : qAsConst(entries))
        combo->addItem(entry.first, entry.second);
}

// The index is checked first because the data of a missing entry would convert to 0, which could
// pass for an Id.
int currentId(QComboBox *combo)
{
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

}

void SetupReplyFrame::tellLater(QWidget *parent, bool critical, QString const &title, QString const &text)
{
    QPointer<QWidget> const shown(parent);
    if (!shown)
        return;
    QTimer::singleShot(0, parent, [shown, critical, title, text] {
        if (!shown)
            return;
        if (critical)
            Prompt::critical(shown, title, text);
        else
            Prompt::warning(shown, title, text);
    });
}
