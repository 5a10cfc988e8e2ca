#include "xlsdef.h"

#include "qxexcept.h"
#include "qxsub_globals.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace xlsdef {

namespace {
const QString kRoot = QStringLiteral("QXDOC");
const QString kVersion = QStringLiteral("QXDOC-VERSION");
const QString kDef = QStringLiteral("XLSDEF");
const QString kHeader = QStringLiteral("HEADER");
const QString kBody = QStringLiteral("BODY");
const QString kBody2 = QStringLiteral("BODY") + QStringLiteral("2");

int intAttr(const QDomElement &e, const QString &name)
{
    bool ok = false;
    const int v = e.attribute(name).trimmed().toInt(&ok);
    return ok ? v : 0;
}

Item readItem(const QDomElement &e)
{
    Item it;
    const QString key = e.attribute(QStringLiteral("NAME"));
    it.empty = key.isEmpty();
    it.name = it.empty ? rtCreateDate : GetXlsKeyIndex(key, 1);
    it.row = intAttr(e, QStringLiteral("ROW"));
    it.col = intAttr(e, QStringLiteral("COL"));
    return it;
}

void writeItems(QDomDocument &doc, QDomElement &parent, const QString &tag, const QVector<Item> &items)
{
    for (const Item &it : items) {
        if (it.empty)
            continue;
        QDomElement e = doc.createElement(tag);
        e.setAttribute(QStringLiteral("NAME"), ReportKeyTable[it.name][1]);
        e.setAttribute(QStringLiteral("ROW"), QString::number(it.row));
        e.setAttribute(QStringLiteral("COL"), QString::number(it.col));
        parent.appendChild(e);
    }
}
} // namespace

QString folder()
{
    return QDir(SharedDataDir).filePath(QStringLiteral("xlsdef")) + QDir::separator();
}

QString fileOf(const QString &name)
{
    return folder() + name + QStringLiteral(".def");
}

QStringList names()
{
    QStringList out;
    const QFileInfoList files = QDir(folder()).entryInfoList({QStringLiteral("*.def")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo &f : files)
        out << f.completeBaseName();
    return out;
}

Definition load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw qxui::Error(QStringLiteral("%1 を開けません。").arg(QDir::toNativeSeparators(path)));
    QDomDocument doc;
    if (!doc.setContent(&f))
        throw FormatError(false);
    const QDomElement root = doc.documentElement();
    bool ok = false;
    double version = root.attribute(kVersion).toDouble(&ok);
    if (!ok)
        version = 99.9;
    if (root.tagName() != kRoot || version > 2)
        throw FormatError(true);
    Definition def;
    for (QDomElement x = root.firstChildElement(kDef); !x.isNull(); x = x.nextSiblingElement(kDef)) {
        def.xlsFile = x.attribute(QStringLiteral("XLSFILE"));
        def.bodyTop = intAttr(x, QStringLiteral("BODYTOP"));
        def.bodyCount = intAttr(x, QStringLiteral("BODYCOUNT"));
        def.outputType = intAttr(x, QStringLiteral("OUTPUTTYPE"));
        const QString type = x.attribute(QStringLiteral("TYPE"));
        def.typeEmpty = type.isEmpty();
        def.type = def.typeEmpty ? rtCreateDate : GetXlsKeyIndex(type, 1);
        for (QDomElement c = x.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (c.tagName() == kHeader)
                def.header << readItem(c);
            else if (c.tagName() == kBody)
                def.body << readItem(c);
            else if (c.tagName() == kBody2)
                def.body2 << readItem(c);
        }
    }
    return def;
}

void save(const QString &path, const Definition &def)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(kRoot);
    root.setAttribute(kVersion, QStringLiteral("2"));
    doc.appendChild(root);
    QDomElement x = doc.createElement(kDef);
    x.setAttribute(QStringLiteral("XLSFILE"), def.xlsFile);
    x.setAttribute(QStringLiteral("BODYTOP"), QString::number(def.bodyTop));
    x.setAttribute(QStringLiteral("BODYCOUNT"), QString::number(def.bodyCount));
    x.setAttribute(QStringLiteral("OUTPUTTYPE"), QString::number(def.outputType));
    x.setAttribute(QStringLiteral("TYPE"), def.typeEmpty ? QString() : ReportKeyTable[def.type][1]);
    root.appendChild(x);
    writeItems(doc, x, kHeader, def.header);
    writeItems(doc, x, kBody, def.body);
    writeItems(doc, x, kBody2, def.body2);

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw qxui::Error(QStringLiteral("%1 に書き込めません。").arg(QDir::toNativeSeparators(path)));
    f.write(doc.toByteArray(1));
    if (!f.commit())
        throw qxui::Error(QStringLiteral("%1 に書き込めません。").arg(QDir::toNativeSeparators(path)));
}

QVector<TqxRepData> headerItems(TqxRepData kind)
{
    switch (kind) {
    case rtObject:
        return {rtObjectType, rtSchema};
    case rtTable:
        return {rtSchema, rtComment, rtTableName, rtStorageType, rtTableSpace, rtCross, rtCoverCross};
    case rtView:
        return {rtSchema, rtComment, rtCross, rtCoverCross, rtViewName, rtDDL};
    default:
        return {};
    }
}

QVector<TqxRepData> bodyItems(TqxRepData kind)
{
    switch (kind) {
    case rtObject:
        return {rtSeq, rtObjectName, rtSchema, rtMaker, rtComment};
    case rtTable:
    case rtView:
        return {rtSeq, rtComment, rtColumnName, rtDataType, rtDataLength, rtDataScale, rtNotNull,
                rtDefaultValue, rtIsPrimaryKey};
    default:
        return {};
    }
}

QVector<TqxRepData> body2Items(TqxRepData kind)
{
    if (kind == rtTable)
        return {rtSeq, rtConstName, rtConstValue};
    return {};
}

} // namespace xlsdef
