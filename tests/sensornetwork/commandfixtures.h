/*
 * Builds gateway and node command records by class name and lets tests reach into them through a
 * plain Xml pointer. The helpers find the concrete class with dynamic_cast, so a caller need not
 * know which kind it holds. The field helpers return pointers into the record itself: a write
 * through one changes the record, and the pointer is good only while the record lives.
 */
#pragma once

#include "gatewaycommand.h"
#include "nodecommand.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>

// Builds a record of a kind by its class (not through the kind table), and
// sets or reads its extra fields by attribute name.
inline std::unique_ptr<Xml> makeCommand(QString const &element, QDateTime const &dt, int device)
{
// The class name serves as both the compared text and the constructed type, so "NodeCommandPing"
// yields a NodeCommandPing. Matching is exact and case-sensitive.
#define KIND(Class) if (element == QLatin1String(#Class)) return std::make_unique<Class>(dt, device);
    KIND(GatewayCommandPing) KIND(GatewayCommandSoftwareUpdate) KIND(GatewayCommandReboot)
    KIND(GatewayCommandSendString) KIND(GatewayCommandReloadSensorNetworkConfiguration)
    KIND(GatewayCommandEnableDebugMode) KIND(GatewayCommandShowStatus)
    KIND(NodeCommandPing) KIND(NodeCommandSyncTime) KIND(NodeCommandShowStatus)
    KIND(NodeCommandReboot) KIND(NodeCommandToggleDebugMode) KIND(NodeCommandListFiles)
    KIND(NodeCommandSendFileToNode) KIND(NodeCommandUpdateFirmware)
    KIND(NodeCommandSendStringToNode) KIND(NodeCommandDeleteFile)
#undef KIND
    return nullptr;
}

// Pointer to a text extra, or null.
inline QString *textField(Xml *r, QString const &name)
{
    // Once a class matches, its line decides the result: "FileName" asked of this class gives null
    // without trying the later casts. A null record fails each cast and also ends in null.
    if (auto *k = dynamic_cast<GatewayCommandSoftwareUpdate *>(r))
        return name == "Url" ? &k->Url : name == "Md5Checksum" ? &k->Md5Checksum : nullptr;
    if (auto *k = dynamic_cast<GatewayCommandSendString *>(r))
        return name == "String" ? &k->String : nullptr;
    if (auto *k = dynamic_cast<NodeCommandSendFileToNode *>(r))
        return name == "Url" ? &k->Url : name == "Md5Checksum" ? &k->Md5Checksum : nullptr;
    if (auto *k = dynamic_cast<NodeCommandUpdateFirmware *>(r))
        return name == "FileName" ? &k->FileName : nullptr;
    if (auto *k = dynamic_cast<NodeCommandSendStringToNode *>(r))
        return name == "String" ? &k->String : nullptr;
    if (auto *k = dynamic_cast<NodeCommandDeleteFile *>(r))
        return name == "FileName" ? &k->FileName : nullptr;
    return nullptr;
}

inline int *statusField(Xml *r)
{
    if (auto *g = dynamic_cast<GatewayCommand *>(r))
        return &g->Status;
    if (auto *n = dynamic_cast<NodeCommand *>(r))
        return &n->Status;
    return nullptr;
}

// Both records must share a base, so a gateway record never equals a node record, and two null
// pointers compare as false.
inline bool sameCommand(Xml *a, Xml *b)
{
    if (auto *g = dynamic_cast<GatewayCommand *>(a))
        return dynamic_cast<GatewayCommand *>(b) && *g == *dynamic_cast<GatewayCommand *>(b);
    auto *n = dynamic_cast<NodeCommand *>(a);
    return n && dynamic_cast<NodeCommand *>(b) && *n == *dynamic_cast<NodeCommand *>(b);
}

inline bool parseText(Xml *record, QString const &text)
{
    // QBuffer works on this array without owning it, so the array is declared first and outlives
    // the buffer.
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return record->parse(&buffer);
}
