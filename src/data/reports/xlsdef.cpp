/*
 * Turns report definition XML into a Definition and back, and lists the items each kind of report
 * offers. On disk the root holds one XLSDEF element with the layout attributes, and the cells of
 * the three areas sit below it as HEADER, BODY and BODY2 elements. load walks that tree with a
 * stream reader and a depth counter, while save builds it as a DOM and writes it out. Both store
 * items and kinds as text keys from ReportKeyTable rather than enum numbers, so the keys must stay
 * stable for existing files to load.
 */
#include "data/reports/xlsdef.h"

#include "platform/ui/qxexcept.h"
#include "core/options/qxsub_globals.h"
#include "core/sql/qxsub_text.h"

#include "platform/text/qxfileread.h"
#include "platform/text/qxtextfile.h"
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace xlsdef {

namespace {
const QString kRoot = QStringLiteral("QXDOC");
const QString kVersion = QStringLiteral("QXDOC-VERSION");
const QString kDef = QStringLiteral("XLSDEF");
const QString kHeader = QStringLiteral("HEADER");
const QString kBody = QStringLiteral("BODY");
const QString kBody2 = QStringLiteral("BODY") + QStringLiteral("2");

void writeItems(QDomDocument &doc, QDomElement &parent, const QString &tag, const QVector<Item> &items)
{
    for (const Item &it : items) {
        // An item without a key is dropped, so a cell that load read with an empty NAME is gone
        // from the file after the next save.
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

bool isValidName(const QString &name)
{
    return !name.trimmed().isEmpty() && name == RemoveFileNameChars(name);
}

QStringList names()
{
    QStringList out;
    // completeBaseName cuts off just the last suffix: "sales.2.def" gives "sales.2", which fileOf
    // turns back into the same file name. A missing folder gives an empty list, not an error.
    const QFileInfoList files = QDir(folder()).entryInfoList({QStringLiteral("*.def")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo &f : files)
        out << f.completeBaseName();
    return out;
}

namespace {
// A definition nests three levels deep; a file nested deeper than this is not
// one of ours and is refused before its depth costs anything.
constexpr int kMaxDepth = 64;
// A definition lists a few hundred cells at most (tens of kilobytes).
constexpr qint64 kMaxBytes = qint64(16) << 20;

// Blanks around the number are accepted, but a missing attribute or text such as "12a" gives 0, so
// a damaged number never stops a load.
int intAttr(const QXmlStreamAttributes &a, const QString &name)
{
    bool ok = false;
    const int v = a.value(name).trimmed().toInt(&ok);
    return ok ? v : 0;
}

Item readItem(const QXmlStreamAttributes &a)
{
    Item it;
    const QString key = a.value(QStringLiteral("NAME")).toString();
    it.empty = key.isEmpty();
    // With no key, rtCreateDate is a mere placeholder; callers must look at empty before they use
    // name.
    it.name = it.empty ? rtCreateDate : GetXlsKeyIndex(key, 1);
    it.row = intAttr(a, QStringLiteral("ROW"));
    it.col = intAttr(a, QStringLiteral("COL"));
    return it;
}
} // namespace

// One pass over the file with a stream reader: time and memory grow with the
// file's size, never with its nesting.
Definition load(const QString &path)
{
    QByteArray bytes;
    try {
        // The limit of 16 << 20 is 16777216 bytes. The reader's own exception becomes qxui::Error,
        // so callers have to handle just that and FormatError.
        bytes = qxtext::readFileBytes(path, kMaxBytes);
    } catch (const qxtext::FileReadError &e) {
        throw qxui::Error(e.message());
    }
    QXmlStreamReader r(bytes);
    Definition def;
    int depth = 0;
    bool rootChecked = false;
    bool inDef = false; // inside an XLSDEF element directly below the root
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The root counts as depth 1, XLSDEF as 2 and the cells as 3. An element at depth 65
            // ends the load.
            ++depth;
            if (depth > kMaxDepth)
                throw FormatError(false);
            const QXmlStreamAttributes a = r.attributes();
            if (depth == 1) {
                bool ok = false;
                double version = a.value(kVersion).toDouble(&ok);
                // A missing or non-numeric version becomes 99.9 and so fails the test below: "1"
                // and "2" pass, "2.1" and "" are refused.
                if (!ok)
                    version = 99.9;
                if (r.name() != kRoot || version > 2)
                    throw FormatError(true);
                rootChecked = true;
            } else if (depth == 2 && r.name() == kDef) {
                // Only an XLSDEF directly below the root sets this, so cell elements under some
                // other depth 2 element are ignored.
                inDef = true;
                def.xlsFile = a.value(QStringLiteral("XLSFILE")).toString();
                def.bodyTop = intAttr(a, QStringLiteral("BODYTOP"));
                def.bodyCount = intAttr(a, QStringLiteral("BODYCOUNT"));
                def.outputType = intAttr(a, QStringLiteral("OUTPUTTYPE"));
                const QString type = a.value(QStringLiteral("TYPE")).toString();
                def.typeEmpty = type.isEmpty();
                def.type = def.typeEmpty ? rtCreateDate : GetXlsKeyIndex(type, 1);
            } else if (depth == 3 && inDef) {
                if (r.name() == kHeader)
                    def.header << readItem(a);
                else if (r.name() == kBody)
                    def.body << readItem(a);
                else if (r.name() == kBody2)
                    def.body2 << readItem(a);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // depth still counts the element being closed here, so this test must come before the
            // decrement.
            if (depth == 2)
                inDef = false;
            --depth;
            break;
        default:
            break;
        }
    }
    // The reader also stops at malformed XML, so the error is looked at only after the loop, and
    // whatever was collected until then is thrown away.
    if (r.hasError() || !rootChecked)
        throw FormatError(false);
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
    // No kind is written as an empty TYPE, which load reads back as typeEmpty. type itself is
    // looked up only when it holds a real kind.
    x.setAttribute(QStringLiteral("TYPE"), def.typeEmpty ? QString() : ReportKeyTable[def.type][1]);
    root.appendChild(x);
    writeItems(doc, x, kHeader, def.header);
    writeItems(doc, x, kBody, def.body);
    writeItems(doc, x, kBody2, def.body2);

    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        qxtext::writeFileBytes(path, doc.toByteArray(1));
    } catch (const qxtext::FileError &e) {
        throw qxui::Error(e.message());
    }
}

QVector<TqxRepData> headerItems(TqxRepData kind)
{
    // A kind other than these three gets an empty list here and in bodyItems, so a new kind needs
    // a case in both.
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
    // Only tables have a second body area, for their constraints; the other kinds get no items for
    // it.
    if (kind == rtTable)
        return {rtSeq, rtConstName, rtConstValue};
    return {};
}

} // namespace xlsdef
