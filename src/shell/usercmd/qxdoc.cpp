/*
 * Reads and writes small XML documents that share one versioned root, and converts their
 * attributes. Read takes the bytes under a size limit, checks nesting with a streaming pass,
 * builds the DOM, and only then checks the root and looks up the requested element. Create builds
 * the same envelope for the caller to fill, and Write serializes it. The attribute helpers pair
 * up: TextAttr undoes SetTextAttr, while the number and Boolean readers report or replace text
 * they cannot convert.
 */
#include "shell/usercmd/qxdoc.h"

#include "platform/store/qxstore.h"

#include "platform/text/qxfileread.h"
#include "platform/text/qxtextfile.h"
#include <QDir>
#include <QXmlStreamReader>

namespace qxdoc {

namespace {
const QString RootName = QStringLiteral("QXDOC");
const QString VersionName = QStringLiteral("QXDOC-VERSION");
} // namespace

double Version(const QDomElement &root, double missing)
{
    if (!root.hasAttribute(VersionName))
        return missing;
    bool ok = false;
    const double v = root.attribute(VersionName).trimmed().toDouble(&ok);
    return ok ? v : missing;
}

namespace {
// The program's documents nest a few levels and hold a few hundred
// kilobytes at most; a file nested deeper or larger than this is not one of
// them and is refused before the document reader spends time on its shape.
constexpr int MaxDepth = 64;
constexpr qint64 MaxBytes = 16 << 20;

// One pass with the stream reader, whose time grows with the size alone.
bool shapeFits(const QByteArray &bytes)
{
    // Depth counts the elements open at once, so 64 nested elements pass and the 65th start tag
    // stops the scan. Siblings cost nothing, because each end tag takes its level back.
    QXmlStreamReader r(bytes);
    int depth = 0;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement && ++depth > MaxDepth)
            return false;
        if (t == QXmlStreamReader::EndElement)
            --depth;
    }
    // Malformed input also ends the loop, so the error state has to be asked for here.
    return !r.hasError();
}
} // namespace

ReadStatus Read(const QString &path, const QString &element, QDomElement *body, QDomDocument *doc,
                QString *error, double missingVersion)
{
    QByteArray bytes;
    try {
        bytes = qxtext::readFileBytes(path, MaxBytes);
    } catch (const qxtext::FileReadError &e) {
        if (error)
            *error = e.message();
        // An oversized file counts as NotXml, like one nested too deep; other read failures are
        // Unreadable.
        return e.problem() == qxtext::ReadProblem::TooLarge ? ReadStatus::NotXml : ReadStatus::Unreadable;
    }
    QDomDocument d;
    // The order matters: setContent runs only on bytes whose nesting has already passed.
    if (!shapeFits(bytes) || !d.setContent(bytes)) {
        if (error)
            *error = QStringLiteral("XML として読めません: %1").arg(QDir::toNativeSeparators(path));
        return ReadStatus::NotXml;
    }
    const QDomElement root = d.documentElement();
    // With the default, a missing version becomes 99.9, which exceeds 2.0 and is refused; a caller
    // passing 0 gets the file accepted.
    if (root.tagName() != RootName || Version(root, missingVersion) > CurrentVersion) {
        if (error)
            *error = QStringLiteral("このバージョンのファイルには対応していません: %1").arg(QDir::toNativeSeparators(path));
        return ReadStatus::Refused;
    }
    // The outputs are assigned only on success, so after a failure the caller's body and doc keep
    // their old values.
    if (body)
        *body = root.firstChildElement(element);
    if (doc)
        *doc = d;
    return ReadStatus::Ok;
}

QDomDocument Create(const QString &element, QDomElement *body)
{
    QDomDocument d;
    d.appendChild(d.createProcessingInstruction(QStringLiteral("xml"),
                                                QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = d.createElement(RootName);
    // This text must not exceed CurrentVersion, or Read would refuse documents made here.
    root.setAttribute(VersionName, QStringLiteral("2"));
    d.appendChild(root);
    QDomElement e = d.createElement(element);
    root.appendChild(e);
    // The handle shares its node with the returned document, so attributes set through it appear
    // there.
    if (body)
        *body = e;
    return d;
}

bool Write(const QDomDocument &doc, const QString &path)
{
    // Line breaks inside attribute values are written as character
    // references by the serializer, so they come back as written.
    try {
        qxtext::writeFileBytes(path, doc.toByteArray(2));
    } catch (const qxtext::FileError &) {
        return false;
    }
    return true;
}

int IntAttr(const QDomElement &e, const QString &name, int def)
{
    if (e.isNull() || !e.hasAttribute(name))
        return def;
    bool ok = false;
    const int v = e.attribute(name).trimmed().toInt(&ok);
    return ok ? v : def;
}

// The result means something only when ok is true, and ok must not be null. "0" gives false, "-1"
// gives true, and "yes" or an empty value fails.
bool BoolAttr(const QDomElement &e, const QString &name, bool *ok)
{
    *ok = false;
    if (e.isNull() || !e.hasAttribute(name))
        return false;
    const QString v = e.attribute(name).trimmed();
    if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        *ok = true;
        return false;
    }
    bool num = false;
    const int n = v.toInt(&num);
    if ((num && n != 0) || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        *ok = true;
        return true;
    }
    return false;
}


void SetTextAttr(QDomElement &e, const QString &name, const QString &text)
{
    const QString b64 = name + QStringLiteral("64");
    if (qxstore::xmlSafe(text)) {
        // Dropping the other form keeps one per name; a leftover "64" attribute would win in
        // TextAttr and hide the new text.
        e.removeAttribute(b64);
        e.setAttribute(name, text);
        return;
    }
    e.removeAttribute(name);
    // Two bytes per UTF-16 unit: 3 units become 6 bytes, which TextAttr halves back to 3.
    const QByteArray raw(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    e.setAttribute(b64, QString::fromLatin1(raw.toBase64()));
}

QString TextAttr(const QDomElement &e, const QString &name)
{
    const QString b64 = name + QStringLiteral("64");
    if (!e.isNull() && e.hasAttribute(b64)) {
        const QByteArray raw = QByteArray::fromBase64(e.attribute(b64).toLatin1());
        return QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2);
    }
    return e.isNull() ? QString() : e.attribute(name);
}

} // namespace qxdoc
