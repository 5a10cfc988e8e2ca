// XML plumbing of the workbook layer: escaping, splitting a part into its
// children while keeping their text, relationships.

#include "platform/xlsx/xlsx_p.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace xlsx {

static bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "_xHHHH_" at position i?
static bool isXEscape(QStringView t, qsizetype i)
{
    return i + 6 < t.size() && t[i] == u'_' && t[i + 1] == u'x' && isHex(t[i + 2]) && isHex(t[i + 3])
        && isHex(t[i + 4]) && isHex(t[i + 5]) && t[i + 6] == u'_';
}

// Unchanged characters are copied in runs: `plain` marks where the pending run starts. For "a<b"
// the '<' at 1 flushes "a", adds "&lt;" and sets plain to 2; the last append brings "b".
void appendEscaped(QString &out, QStringView text, bool attr)
{
    const qsizetype n = text.size();
    qsizetype plain = 0; // start of the run not yet copied
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const char *rep = nullptr;
        char buf[12];
        switch (c) {
        case u'&': rep = "&amp;"; break;
        case u'<': rep = "&lt;"; break;
        case u'>': rep = "&gt;"; break;
        case u'"': if (attr) rep = "&quot;"; break;
        // A parser turns a raw tab or newline inside an attribute value into a space, so there
        // they go out as character references.
        case u'\t': if (attr) rep = "&#9;"; break;
        case u'\n': if (attr) rep = "&#10;"; break;
        // Literal text that looks like an escape has its underscore escaped, so that it survives a
        // round trip: "_x0041_" becomes "_x005F_x0041_", and unescapeX() gives back the original
        // instead of "A".
        case u'_': if (isXEscape(text, i)) rep = "_x005F_"; break;
        default:
            // XML 1.0 does not allow these characters, not even as references, except the carriage
            // return, which also lands here and becomes "_x000D_".
            if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF) {
                std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(c));
                rep = buf;
            }
        }
        if (rep) {
            out.append(text.mid(plain, i - plain));
            out.append(QLatin1String(rep));
            plain = i + 1;
        }
    }
    out.append(text.mid(plain));
}

QString escaped(QStringView text, bool attr)
{
    QString s;
    s.reserve(text.size() + 8);
    appendEscaped(s, text, attr);
    return s;
}

QString unescapeX(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isXEscape(text, i)) {
            out.append(QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16))));
            // Six here and one from the loop step over the seven characters of the escape. Decoded
            // characters are not scanned again, so an underscore produced here cannot open a new
            // escape.
            i += 6;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

// ---- XmlDoc ---------------------------------------------------------------

bool XmlDoc::parse(const QString &text)
{
    // Cuts the text into the prolog (up to and including the root's start tag), the raw text of
    // its child elements and the epilog (the root's end tag and what follows). Whitespace and
    // comments between children are not kept.
    children.clear();
    nsDecl.clear();
    QXmlStreamReader r(text);
    // With namespace processing off, the xmlns declarations show up among the ordinary attributes,
    // where the loop below collects them.
    r.setNamespaceProcessing(false);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            prolog = text.left(r.characterOffset());
            const QString q = r.qualifiedName().toString();
            const int colon = q.indexOf(u':');
            prefix = colon > 0 ? q.left(colon + 1) : QString();
            for (const auto &a : r.attributes()) {
                const QString n = a.qualifiedName().toString();
                if (n == QLatin1String("xmlns"))
                    nsDecl.insert(QString(), a.value().toString());
                else if (n.startsWith(QLatin1String("xmlns:")))
                    nsDecl.insert(n.mid(6), a.value().toString());
            }
            break;
        }
    }
    if (r.hasError() || prolog.isEmpty())
        return false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // The offset stands just behind the start tag's '>'. A raw '<' cannot occur inside a
            // tag, so the nearest one before it opens this element.
            const qsizetype start = text.lastIndexOf(u'<', r.characterOffset() - 1);
            const QString name = r.name().toString();
            r.skipCurrentElement();
            children.push_back({name, text.mid(start, r.characterOffset() - start)});
        } else if (r.isEndElement()) {
            epilog = text.mid(text.lastIndexOf(u'<', r.characterOffset() - 1));
            break;
        }
    }
    return !r.hasError() && !epilog.isEmpty();
}

int XmlDoc::find(const QString &name) const
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].name == name)
            return int(i);
    return -1;
}

// Empty `raw` removes the child, or does nothing when there is none. Only the first child of that
// name is touched.
void XmlDoc::set(const QString &name, const QString &raw, const QStringList &order)
{
    const int at = find(name);
    if (at >= 0) {
        if (raw.isEmpty())
            children.erase(children.begin() + at);
        else
            children[size_t(at)].raw = raw;
        return;
    }
    if (raw.isEmpty())
        return;
    // A name missing from `order` ranks -1, so such children are passed over when looking for the
    // place. With order a, b, c and children a, c, a new b has rank 1 and goes before c, whose
    // rank is 2; with no later child it goes last.
    const int rank = order.indexOf(name);
    size_t pos = children.size();
    for (size_t i = 0; i < children.size(); ++i) {
        const int other = order.indexOf(children[i].name);
        if (other > rank) {
            pos = i;
            break;
        }
    }
    children.insert(children.begin() + qsizetype(pos), Child{name, raw});
}

QString XmlDoc::text() const
{
    QString s = prolog;
    for (const auto &c : children)
        s += c.raw;
    s += epilog;
    return s;
}

QString XmlDoc::prefixOf(const QString &uri) const
{
    // The default namespace and an undeclared URI both give an empty string, so the result does
    // not tell them apart.
    for (auto it = nsDecl.begin(); it != nsDecl.end(); ++it)
        if (it.value() == uri)
            return it.key().isEmpty() ? QString() : it.key() + u':';
    return QString();
}

// ---- attributes of a start tag --------------------------------------------

static QRegularExpression attrPattern(const QString &name)
{
    // The leading \s keeps a search for "id" from matching inside "r:id", and makes the match
    // include one whitespace character before the name.
    return QRegularExpression(QStringLiteral("\\s%1\\s*=\\s*(\"[^\"]*\"|'[^']*')")
                                  .arg(QRegularExpression::escape(name)));
}

QString setAttribute(const QString &startTag, const QString &name, const QString &value)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the value stays as
    // text.
    const QString attr = QStringLiteral(" %1=\"%2\"").arg(name, escaped(value, true));
    QString t = startTag;
    const auto m = attrPattern(name).match(t);
    if (m.hasMatch())
        return t.replace(m.capturedStart(), m.capturedLength(), attr);
    qsizetype end = t.lastIndexOf(u'>');
    if (end > 0 && t[end - 1] == u'/')
        --end;
    return t.insert(end, attr);
}

QString removeAttribute(const QString &startTag, const QString &name)
{
    QString t = startTag;
    return t.remove(attrPattern(name));
}

// ---- relationships ---------------------------------------------------------

QVector<Relationship> parseRels(const QByteArray &data)
{
    QVector<Relationship> rels;
    QXmlStreamReader r(data);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
            const auto a = r.attributes();
            rels.append({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                         a.value(QLatin1String("Target")).toString(),
                         a.value(QLatin1String("TargetMode")).toString()});
        }
    }
    return rels;
}

QByteArray writeRels(const QVector<Relationship> &rels)
{
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                               "<Relationships xmlns=\"%1\">").arg(ns::pkgRel);
    for (const auto &r : rels) {
        s += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"")
                 .arg(escaped(r.id, true), escaped(r.type, true), escaped(r.target, true));
        if (!r.mode.isEmpty())
            s += QStringLiteral(" TargetMode=\"%1\"").arg(escaped(r.mode, true));
        s += QStringLiteral("/>");
    }
    s += QStringLiteral("</Relationships>");
    return s.toUtf8();
}

QString resolvePart(const QString &sourcePart, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    // For "xl/worksheets/sheet1.xml" and "../drawings/drawing1.xml" the folder is xl, worksheets;
    // ".." drops worksheets and the result is "xl/drawings/drawing1.xml". A ".." at the root is
    // ignored.
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    QStringList parts = (slash >= 0 ? sourcePart.left(slash) : QString()).split(u'/', Qt::SkipEmptyParts);
    for (const QString &seg : target.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == QLatin1String(".."))
            !parts.isEmpty() ? parts.removeLast() : void();
        else if (seg != QLatin1String("."))
            parts.append(seg);
    }
    return parts.join(u'/');
}

QString relsPartOf(const QString &part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part has no slash, so the
    // result is "_rels/.rels", the relationships of the package itself.
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString relativeTarget(const QString &sourcePart, const QString &targetPart)
{
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    const QString folder = sourcePart.left(slash + 1);
    // No ".." is produced: a target outside the source's folder is written from the package root
    // with a leading slash, a form resolvePart() reads back.
    if (targetPart.startsWith(folder))
        return targetPart.mid(folder.size());
    return u'/' + targetPart;
}

} // namespace xlsx
