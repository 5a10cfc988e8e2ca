// The workbook: the package (zip) and its parts, the sheet list, defined
// names, and saving.

#include "platform/base/qxwords.h"
#include "platform/xlsx/xlsx_p.h"

#include <QBuffer>
#include <QDir>
#include <QSet>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <zip.h>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <limits>
#include <list>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace xlsx {

// The relationship type is how open() recognises the styles part, whatever its path; the content
// type is registered only when a styles part has to be created.
static const QString kStylesType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
static const QString kStylesContent = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");

// Child order of the workbook element, passed to XmlDoc::set() along with the element being
// replaced. The spreadsheet format defines these children as a sequence, so an element inserted
// out of place makes the workbook part invalid.
static const QStringList &workbookOrder()
{
    static const QStringList o = {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews",
                                  "sheets", "functionGroups", "externalReferences", "definedNames", "calcPr",
                                  "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes",
                                  "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};
    return o;
}

static QString xmlHead() { return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"); }

// The smallest sheet the writing code can work with: the sheetView gives markSelected() a tag to
// put tabSelected on, and the empty sheetData is where writeSheet() splits the text of an
// untouched sheet.
static QByteArray newSheetXml()
{
    return (xmlHead()
            + QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\">"
                             "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                             "<sheetFormatPr defaultRowHeight=\"13.5\"/><sheetData/>"
                             "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                             "</worksheet>")
                  .arg(ns::main, ns::rel))
        .toUtf8();
}

// One font, border and xf, so that index 0 is valid wherever a style refers to another record.
// There are two fills because the format reserves the first two slots for "none" and "gray125".
// The count attributes must agree with the number of children.
static QByteArray newStylesXml()
{
    return (xmlHead()
            + QStringLiteral(
                  "<styleSheet xmlns=\"%1\">"
                  "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"ＭＳ Ｐゴシック\"/><family val=\"3\"/><charset val=\"128\"/></font></fonts>"
                  "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
                  "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                  "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                  "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
                  "<cellStyles count=\"1\"><cellStyle name=\"標準\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
                  "</styleSheet>")
                  .arg(ns::main))
        .toUtf8();
}

// ---- Impl services -------------------------------------------------------------

QString Workbook::Impl::sharedString(int index)
{
    // The table is parsed on first use. The flag is set before parsing, so a missing or malformed
    // table is tried once and what was read up to that point is kept.
    if (!sstLoaded) {
        sstLoaded = true;
        const QByteArray data = parts.value(sstPart);
        QXmlStreamReader r(data);
        r.setNamespaceProcessing(false);
        QString cur;
        bool inSi = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                if (r.name() == QLatin1String("si")) {
                    inSi = true;
                    // The text gathers over the whole si element, since rich text is split into
                    // runs: two runs holding "ab" and "c" give the one string "abc".
                    cur.clear();
                } else if (r.name() == QLatin1String("rPh")) {
                    r.skipCurrentElement(); // phonetic reading, not part of the text
                } else if (inSi && r.name() == QLatin1String("t")) {
                    cur += r.readElementText();
                }
            } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
                inSi = false;
                // Cells refer to a string by its position, so an si without text still adds an
                // empty entry; leaving it out would shift the index of the strings after it.
                sharedStrings.append(unescapeX(cur));
            }
        }
    }
    // An index outside the table gives an empty string, not an error.
    return sharedStrings.value(index);
}

// Finds the lowest free number, so with sheet1.xml and sheet3.xml present the result is
// sheet2.xml. The name is not reserved: the caller must add it to the parts, the order or the
// sheet list before asking again, or it gets the same name twice.
QString Workbook::Impl::uniquePartName(const QString &folder, const QString &base, const QString &ext) const
{
    QSet<QString> used;
    for (const auto &p : order)
        used.insert(p.toLower());
    // Sheets have to be checked separately, because their bytes are held by the Worksheet and
    // their names are in neither `order` nor `parts`.
    for (const auto &s : book->m_sheets)
        used.insert(s->m_partName.toLower());
    for (int n = 1;; ++n) {
        const QString name = folder + base + QString::number(n) + ext;
        if (!used.contains(name.toLower()) && !parts.contains(name))
            return name;
    }
}

// Returns the lowest unused id without reserving it; the relationship must be appended to wbRels
// before the next call.
QString Workbook::Impl::newRelId() const
{
    for (int n = 1;; ++n) {
        const QString id = QStringLiteral("rId%1").arg(n);
        if (std::none_of(wbRels.begin(), wbRels.end(), [&](const Relationship &r) { return r.id == id; }))
            return id;
    }
}

// ---- construction ----------------------------------------------------------------

Workbook::Workbook() : d(std::make_unique<Impl>())
{
    // uniquePartName() reaches the sheet list through this pointer, so it has to be set before
    // addSheet() runs below.
    d->book = this;
    d->defaults.insert(QStringLiteral("rels"), QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
    d->defaults.insert(QStringLiteral("xml"), QStringLiteral("application/xml"));
    d->overrides.insert(d->wbPart, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"));
    // `order` is the sequence in which saveAs() writes the parts. The workbook's relationship part
    // is listed without bytes in `parts`, because saveAs() generates it from wbRels.
    d->order << QStringLiteral("_rels/.rels") << d->wbPart << relsPartOf(d->wbPart);
    d->parts.insert(QStringLiteral("_rels/.rels"),
                    writeRels({{QStringLiteral("rId1"),
                                QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"),
                                d->wbPart, QString()}}));
    d->wbDoc.parse(xmlHead()
                   + QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView/></bookViews>"
                                    "<sheets/><calcPr calcId=\"0\"/></workbook>")
                         .arg(ns::main, ns::rel));
    d->stylesPart = QStringLiteral("xl/styles.xml");
    d->order << d->stylesPart;
    d->parts.insert(d->stylesPart, newStylesXml());
    d->overrides.insert(d->stylesPart, kStylesContent);
    // The target is relative to the folder of the workbook part, unlike stylesPart, which is the
    // full path within the package.
    d->wbRels.append({QStringLiteral("rId1"), kStylesType, QStringLiteral("styles.xml"), QString()});
    d->styles.load(d->parts.value(d->stylesPart));
    // There is no active sheet yet, so addSheet() inserts at position 0 and makes this sheet the
    // active one.
    addSheet(QStringLiteral("Sheet1"));
}

Workbook::~Workbook() = default;

// Limits on what a workbook may unpack to. A template or a workbook read back
// is far below them; a small file that claims or holds more (a "zip bomb")
// is refused before its parts are inflated.
static constexpr zip_uint64_t kMaxPartSize = 64u * 1024 * 1024;
// Both products are worked out in 32-bit unsigned arithmetic before they are widened. 256 * 1024 *
// 1024 is 268,435,456 and fits, but a factor of 4096 would wrap to 0.
static constexpr zip_uint64_t kMaxTotalSize = 256u * 1024 * 1024;

// Reads one part of at most `size` bytes; empty on a read error or when the
// part holds more than its directory entry said.
static QByteArray readEntry(zip_t *z, zip_uint64_t index, zip_uint64_t size)
{
    zip_file_t *f = zip_fopen_index(z, index, 0);
    if (!f)
        return QByteArray();
    QByteArray data;
    // The whole buffer is allocated from the stated size, so the caller must have checked that
    // size against the limits first.
    data.resize(qsizetype(size));
    zip_int64_t got = 0;
    // zip_fread() may deliver less than was asked for, so it is called until the buffer is full.
    // Zero (end of data) and a negative value (error) both leave `got` short, which is rejected
    // below.
    while (got < zip_int64_t(size)) {
        const zip_int64_t n = zip_fread(f, data.data() + got, size - zip_uint64_t(got));
        if (n <= 0)
            break;
        got += n;
    }
    char extra;
    // Tries for one byte past the stated size: a part that claims 10 bytes but unpacks to 12 fills
    // the buffer and still yields another, so it is refused. Without this it would pass as a
    // silently truncated part.
    const bool longer = got == zip_int64_t(size) && zip_fread(f, &extra, 1) > 0;
    zip_fclose(f);
    if (got != zip_int64_t(size) || longer)
        return QByteArray();
    return data;
}

// Reads the whole package into memory, then takes out what the class manages itself: content
// types, workbook relationships, styles, sheets and defined names. The other parts stay as bytes
// and are written back unchanged. The order matters: sheets are found through the relationships,
// and sheet-local names through the finished sheet list. Failures are thrown as Error, and the
// unique_ptr frees the half-built workbook.
std::unique_ptr<Workbook> Workbook::open(const QString &path)
{
    const QString cannot = QStringLiteral("ファイル %1 をブックとして開けません").arg(QDir::toNativeSeparators(path));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        throw Error(cannot + QStringLiteral("。"));
    std::unique_ptr<Workbook> book(new Workbook());
    Impl &d = *book->d;
    // The constructor has just made a complete default workbook, which is emptied here so that
    // none of it mixes with the file's content. wbPart keeps its default and serves as the
    // fallback when the package relationships name no main document.
    book->m_sheets.clear();
    book->m_active = nullptr;
    d.order.clear();
    d.parts.clear();
    d.overrides.clear();
    d.defaults.clear();
    d.wbRels.clear();
    d.styles = Styles();
    d.stylesPart.clear();
    const zip_int64_t count = zip_get_num_entries(z, 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            continue;
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue;
        // `total` never exceeds kMaxTotalSize, so the subtraction cannot wrap, whereas adding a
        // huge stated size to `total` could. With 200 MB already read, 56 MB remain, and a 60 MB
        // part is refused although it is under the limit for a single part.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize || st.size > kMaxTotalSize - total) {
            zip_close(z);
            throw Error(cannot + QStringLiteral(" (%1 が大きすぎます。展開後 %2 MB までのブックを開けます)。")
                                     .arg(name)
                                     .arg(kMaxPartSize / (1024 * 1024)));
        }
        total += st.size;
        const QByteArray data = readEntry(z, zip_uint64_t(i), st.size);
        // readEntry() signals failure with an empty array, so comparing sizes tells a failed read
        // from a part that is really empty.
        if (data.size() != qsizetype(st.size)) {
            zip_close(z);
            throw Error(cannot + QStringLiteral(" (%1)。").arg(name));
        }
        d.order.append(name);
        d.parts.insert(name, data);
    }
    // Everything needed is now in memory, so the errors thrown further down have no archive to
    // close.
    zip_close(z);

    // Content types.
    {
        // Part names are stored with a leading slash here but without one in the zip directory;
        // mid(1) turns "/xl/workbook.xml" into "xl/workbook.xml", so the keys match those of
        // `parts`. Extensions are lowered because they compare without regard to case.
        QXmlStreamReader r(d.parts.value(QStringLiteral("[Content_Types].xml")));
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            const auto a = r.attributes();
            if (r.name() == QLatin1String("Default"))
                d.defaults.insert(a.value(QLatin1String("Extension")).toString().toLower(),
                                  a.value(QLatin1String("ContentType")).toString());
            else if (r.name() == QLatin1String("Override"))
                d.overrides.insert(a.value(QLatin1String("PartName")).toString().mid(1),
                                   a.value(QLatin1String("ContentType")).toString());
        }
        // saveAs() builds this part again from `defaults` and `overrides`, so the version read
        // from the file is not kept among the ordinary parts.
        d.order.removeAll(QStringLiteral("[Content_Types].xml"));
        d.parts.remove(QStringLiteral("[Content_Types].xml"));
    }
    for (const auto &rel : parseRels(d.parts.value(QStringLiteral("_rels/.rels"))))
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            d.wbPart = resolvePart(QString(), rel.target);
    if (!d.parts.contains(d.wbPart) || !d.wbDoc.parse(QString::fromUtf8(d.parts.value(d.wbPart))))
        throw Error(cannot + QStringLiteral("。"));
    d.wbRels = parseRels(d.parts.value(relsPartOf(d.wbPart)));

    // Styles and shared strings; the calculation chain is a cache that Excel
    // rebuilds, and it goes stale as soon as cells or sheets change.
    for (int i = d.wbRels.size() - 1; i >= 0; --i) {
        const Relationship &rel = d.wbRels[i];
        const QString part = resolvePart(d.wbPart, rel.target);
        if (rel.type == kStylesType)
            d.stylesPart = part;
        else if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            d.sstPart = part;
        else if (rel.type.endsWith(QLatin1String("/calcChain"))) {
            d.parts.remove(part);
            d.order.removeAll(part);
            d.overrides.remove(part);
            d.wbRels.removeAt(i);
        }
    }
    // Code elsewhere can count on a styles part being there: a file without one gets the default,
    // registered in the parts, the order, the content types and the relationships so that it is
    // also saved.
    if (d.stylesPart.isEmpty()) {
        d.stylesPart = d.uniquePartName(QStringLiteral("xl/"), QStringLiteral("styles"), QStringLiteral(".xml"));
        d.parts.insert(d.stylesPart, newStylesXml());
        d.order.append(d.stylesPart);
        d.overrides.insert(d.stylesPart, kStylesContent);
        d.wbRels.append({d.newRelId(), kStylesType, relativeTarget(d.wbPart, d.stylesPart), QString()});
    }
    d.styles.load(d.parts.value(d.stylesPart));

    // Sheets.
    const QString rPrefix = d.wbDoc.prefixOf(ns::rel);
    const int si = d.wbDoc.find(QStringLiteral("sheets"));
    if (si >= 0) {
        QXmlStreamReader r(d.wbDoc.children[size_t(si)].raw);
        // The reader gets a fragment cut from the workbook part, in which prefixes such as "r:"
        // have no declaration. With namespace processing on, the reader would stop with an error
        // at the first such attribute.
        r.setNamespaceProcessing(false);
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement() || r.name() != QLatin1String("sheet"))
                continue;
            const auto a = r.attributes();
            QString rid, other;
            for (const auto &at : a) {
                const QString n = at.qualifiedName().toString();
                // An id with the document's own relationships prefix wins wherever it stands;
                // another attribute ending in ":id" is taken only while nothing has been found.
                if (n == rPrefix + QLatin1String("id") || (n.endsWith(QLatin1String(":id")) && rid.isEmpty()))
                    rid = at.value().toString();
                else if (n == QLatin1String("sheetId")) {
                    // New sheets are numbered after the highest one; an
                    // id at the end of the range (or beyond it) leaves the
                    // numbering where it is rather than wrapping it.
                    const qint64 id = at.value().toLongLong();
                    if (id > 0 && id < std::numeric_limits<int>::max())
                        d.nextSheetId = std::max(d.nextSheetId, int(id) + 1);
                }
                else if (n != QLatin1String("name") && !n.startsWith(QLatin1String("xmlns")))
                    other += QStringLiteral(" %1=\"%2\"").arg(n, escaped(at.value(), true));
            }
            auto ws = std::unique_ptr<Worksheet>(new Worksheet(book.get(), a.value(QLatin1String("name")).toString()));
            ws->m_rawAttrs = other;
            for (const auto &rel : d.wbRels) {
                if (rel.id == rid) {
                    ws->m_partName = resolvePart(d.wbPart, rel.target);
                    // A sheet of another type, such as a chart sheet, is marked foreign:
                    // writeSheet() passes its bytes through and copySheet() refuses it.
                    ws->m_foreign = rel.type != ns::worksheetType;
                }
            }
            if (ws->m_partName.isEmpty() || !d.parts.contains(ws->m_partName))
                throw Error(cannot + QStringLiteral(" (%1)。").arg(ws->name()));
            // The bytes move from the package to the sheet, so the part has one owner and is not
            // written twice. A second sheet entry that names the same part therefore fails the
            // check above and the file is refused.
            ws->m_original = d.parts.take(ws->m_partName);
            d.order.removeAll(ws->m_partName);
            book->m_sheets.push_back(std::move(ws));
        }
        d.wbDoc.set(QStringLiteral("sheets"), QString(), workbookOrder());
    }
    if (book->m_sheets.empty())
        throw Error(cannot + QStringLiteral(" (シートがありません)。"));
    // Drop the workbook relationships of the sheets: they are written anew.
    d.wbRels.erase(std::remove_if(d.wbRels.begin(), d.wbRels.end(),
                                  [&](const Relationship &rel) {
                                      // This must wait until the sheets have been matched by
                                      // relationship id. The relationship part as read stays in
                                      // `parts`, where saveAs() looks up the type of foreign
                                      // sheets.
                                      const QString part = resolvePart(d.wbPart, rel.target);
                                      return std::any_of(book->m_sheets.begin(), book->m_sheets.end(),
                                                         [&](const auto &s) { return s->m_partName == part; });
                                  }),
                   d.wbRels.end());

    // Defined names, with their sheet-local scope tied to the sheet itself.
    const int ni = d.wbDoc.find(QStringLiteral("definedNames"));
    if (ni >= 0) {
        QXmlStreamReader r(d.wbDoc.children[size_t(ni)].raw);
        r.setNamespaceProcessing(false);
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement() || r.name() != QLatin1String("definedName"))
                continue;
            DefinedName dn;
            for (const auto &at : r.attributes()) {
                const QString n = at.qualifiedName().toString();
                // localSheetId is a position in the sheet list, which changes as sheets are
                // inserted or deleted, so it is turned into a pointer here and back into a
                // position on saving. A position outside the list gives null, and the name then
                // counts as global.
                if (n == QLatin1String("localSheetId"))
                    dn.local = book->sheet(at.value().toInt());
                else
                    dn.attrs += QStringLiteral(" %1=\"%2\"").arg(n, escaped(at.value(), true));
            }
            // readElementText() moves the reader on to the end tag, so the attributes have to be
            // read before it.
            dn.text = r.readElementText();
            d.names.append(dn);
        }
        d.wbDoc.set(QStringLiteral("definedNames"), QString(), workbookOrder());
    }

    // The first sheet is the default; activeTab replaces it only when it names a sheet that
    // exists. For instance, activeTab="5" in a workbook of three sheets leaves the first one
    // active.
    book->m_active = book->m_sheets.front().get();
    const int bi = d.wbDoc.find(QStringLiteral("bookViews"));
    if (bi >= 0) {
        static const QRegularExpression re(QStringLiteral("<(?:\\w+:)?workbookView\\b[^>]*\\sactiveTab\\s*=\\s*[\"'](\\d+)"));
        const auto m = re.match(d.wbDoc.children[size_t(bi)].raw);
        if (m.hasMatch() && book->sheet(m.captured(1).toInt()))
            book->m_active = book->sheet(m.captured(1).toInt());
    }
    return book;
}

// ---- sheets ------------------------------------------------------------------------

Worksheet *Workbook::sheet(int index) const
{
    // Indexes count from 0; one outside the list gives null, which callers use as the test for
    // existence.
    return index >= 0 && index < int(m_sheets.size()) ? m_sheets[size_t(index)].get() : nullptr;
}

// Letter case is ignored, so "sheet1" finds "Sheet1" and two sheets cannot be added under names
// that differ in case alone.
Worksheet *Workbook::findSheet(const QString &name) const
{
    for (const auto &s : m_sheets)
        if (s->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const auto &s : m_sheets)
        names << s->m_name;
    return names;
}

static QString freeSheetName(const Workbook &book)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Sheet%1").arg(n);
        if (!book.findSheet(name))
            return name;
    }
}

// Inserts the sheet in front of the active one and makes it active; an empty name picks the first
// free "SheetN". The name is checked before anything changes, so a refused name leaves the
// workbook as it was. The returned pointer is owned by the workbook.
Worksheet *Workbook::addSheet(const QString &name)
{
    const QString sheetName = name.isEmpty() ? freeSheetName(*this) : name;
    const QString why = checkSheetName(sheetName);
    if (!why.isEmpty())
        throw Error(why);
    if (findSheet(sheetName))
        throw Error(QString::fromUtf8(qxwords::SheetNameInUse).arg(sheetName));
    auto ws = std::unique_ptr<Worksheet>(new Worksheet(this, sheetName));
    ws->m_partName = d->uniquePartName(QStringLiteral("xl/worksheets/"), QStringLiteral("sheet"), QStringLiteral(".xml"));
    ws->m_original = newSheetXml();
    Worksheet *p = ws.get();
    // The position is read before the insertion. With the active sheet at 2, the new sheet takes 2
    // and the old one moves to 3.
    const int at = m_active ? m_active->index() : 0;
    m_sheets.insert(m_sheets.begin() + at, std::move(ws));
    m_active = p;
    return p;
}

// Rewrites sheet references in defined names: Name! and 'Name'!.
static QString replaceSheetRef(const QString &formula, const QString &from, const QString &to)
{
    // Inside a quoted reference an apostrophe is doubled: the sheet O'Neil appears in a formula as
    // 'O''Neil'!.
    QString quotedFrom = from;
    quotedFrom.replace(u'\'', QLatin1String("''"));
    QString quotedTo = to;
    quotedTo.replace(u'\'', QLatin1String("''"));
    // The new name is quoted whether it needs it or not, which is valid for names with spaces too:
    // Data!A1 becomes 'New Data'!A1.
    const QString target = to.isEmpty() ? QString() : u'\'' + quotedTo + QStringLiteral("'!");
    // The look-behind keeps the unquoted form from matching the tail of a longer name or a sheet
    // of another workbook: for Data, neither MyData!A1 nor [1]Data!A1 matches. Unicode properties
    // make \w cover Japanese letters, so 売上Data! is left alone as well. Escaping makes characters
    // such as "(" in a name literal.
    QRegularExpression re(QStringLiteral("'%1'!|(?<![\\w.'\\]])%2!")
                              .arg(QRegularExpression::escape(quotedFrom), QRegularExpression::escape(from)),
                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString out = formula;
    // An empty `to` puts a control character in place of the reference. deleteSheet() uses that
    // purely as a test, comparing the result with the text it passed in.
    return out.replace(re, target.isEmpty() ? QStringLiteral("\x01") : target);
}

// Changes the text of the defined names alone; the sheet's own name and the formulas in cells are
// not touched here.
void Workbook::renameReferences(const QString &from, const QString &to)
{
    for (DefinedName &dn : d->names)
        dn.text = replaceSheetRef(dn.text, from, to);
}

// Copies by writing the source out as XML, edits included, and using that text as the new sheet's
// original. Parts belonging to the sheet are then duplicated and its local names repeated. The
// copy goes in front of `before`, or at the end when that is null, and becomes active.
Worksheet *Workbook::copySheet(Worksheet *source, Worksheet *before)
{
    if (!source || source->m_foreign)
        throw Error(QStringLiteral("このシートはコピーできません。"));
    // Excel's naming of a copy: "Name (2)", shortening the name to fit.
    QString name;
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // Sheet names are limited to 31 characters, so the suffix takes its room from the name: "
        // (2)" leaves 27 characters of it and " (10)" leaves 26.
        name = source->m_name.left(31 - suffix.size()) + suffix;
        if (!findSheet(name))
            break;
    }
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    // If the source is active, its selection mark is copied too. That does no harm, as
    // writeSheet() sets the mark again for each sheet on saving.
    writeSheet(source, &buf);
    auto ws = std::unique_ptr<Worksheet>(new Worksheet(this, name));
    ws->m_partName = d->uniquePartName(QStringLiteral("xl/worksheets/"), QStringLiteral("sheet"), QStringLiteral(".xml"));
    ws->m_original = buf.data();
    ws->m_rawAttrs = source->m_rawAttrs;
    ws->m_rawAttrs.remove(QRegularExpression(QStringLiteral("\\sstate=\"[^\"]*\""))); // a copy is visible

    // The sheet's own parts (drawings, comments, printer settings) are
    // duplicated for the copy; tables and pivot tables are not, since their
    // names must be unique in a workbook.
    const QString srcRels = relsPartOf(source->m_partName);
    bool droppedTables = false;
    if (d->parts.contains(srcRels)) {
        QVector<Relationship> rels = parseRels(d->parts.value(srcRels));
        QVector<Relationship> out;
        for (Relationship rel : rels) {
            // An external target is an address outside the package, so there is no part to
            // duplicate and no path to make relative.
            if (rel.mode == QLatin1String("External")) {
                out.append(rel);
                continue;
            }
            if (rel.type.endsWith(QLatin1String("/table")) || rel.type.endsWith(QLatin1String("/pivotTable"))) {
                // Only tables are noted, because the sheet XML lists them by relationship id in
                // tableParts; a pivot table is tied to its sheet by the relationship alone.
                droppedTables = droppedTables || rel.type.endsWith(QLatin1String("/table"));
                continue;
            }
            const QString part = resolvePart(source->m_partName, rel.target);
            static const QStringList owned = {"/drawing", "/vmlDrawing", "/comments", "/printerSettings"};
            if (std::any_of(owned.begin(), owned.end(), [&](const QString &t) { return rel.type.endsWith(t); })
                && d->parts.contains(part)) {
                const QFileInfo fi(part);
                const QString folder = part.left(part.lastIndexOf(u'/') + 1);
                // The trailing digits go before a new number is added, so a copy of drawing1.xml
                // becomes, say, drawing2.xml and not drawing11.xml.
                QString base = fi.completeBaseName();
                while (!base.isEmpty() && base.back().isDigit())
                    base.chop(1);
                const QString copy = d->uniquePartName(folder, base, u'.' + fi.suffix());
                // Registered at once, so that the next uniquePartName() call in this loop sees the
                // name as taken.
                d->parts.insert(copy, d->parts.value(part));
                d->order.append(copy);
                // A part whose type comes from its file extension has no override and needs none
                // for its copy.
                if (d->overrides.contains(part))
                    d->overrides.insert(copy, d->overrides.value(part));
                // The relationships are copied word for word. This works because the copy lies in
                // the same folder, so relative targets resolve to the same parts; what a drawing
                // refers to, such as pictures, is shared with the source.
                if (d->parts.contains(relsPartOf(part))) {
                    d->parts.insert(relsPartOf(copy), d->parts.value(relsPartOf(part)));
                    d->order.append(relsPartOf(copy));
                }
                // The relationship id stays the same and just the target changes, so the ids used
                // in the copied sheet XML remain valid.
                rel.target = relativeTarget(ws->m_partName, copy);
            } else {
                rel.target = relativeTarget(ws->m_partName, part);
            }
            out.append(rel);
        }
        d->parts.insert(relsPartOf(ws->m_partName), writeRels(out));
        d->order.append(relsPartOf(ws->m_partName));
    }
    // tableParts would refer to relationship ids that were left out above, so the element is
    // cleared from the copy.
    if (droppedTables)
        ws->data().doc.set(QStringLiteral("tableParts"), QString(), worksheetChildOrder());

    Worksheet *p = ws.get();
    const int at = before ? before->index() : sheetCount();
    // The Worksheet itself does not move when the vector shifts its pointers, so `p`, `source` and
    // the pointers in the defined names stay valid.
    m_sheets.insert(m_sheets.begin() + at, std::move(ws));
    // Names local to the source sheet exist for the copy too.
    const QVector<DefinedName> names = d->names;
    for (const DefinedName &dn : names) {
        if (dn.local == source) {
            DefinedName c = dn;
            c.local = p;
            // References to the source follow the copy: in a name local to Data, Data!$A$1 becomes
            // 'Data (2)'!$A$1.
            c.text = replaceSheetRef(c.text, source->m_name, name);
            d->names.append(c);
        }
    }
    m_active = p;
    return p;
}

// Null, or a sheet without a position in the workbook, is ignored; the last remaining sheet is
// refused with an error before anything changes. The sheet is destroyed, so pointers to it must
// not be used afterwards.
void Workbook::deleteSheet(Worksheet *sheet)
{
    const int at = sheet ? sheet->index() : -1;
    if (at < 0)
        return;
    if (sheetCount() == 1)
        throw Error(QStringLiteral("ブックには少なくとも 1 つのシートが必要です。"));
    const QString name = sheet->m_name;
    // These names hold a pointer to the sheet, which saveAs() follows to get localSheetId, so they
    // have to go before the sheet is destroyed.
    d->names.erase(std::remove_if(d->names.begin(), d->names.end(),
                                  [&](const DefinedName &dn) { return dn.local == sheet; }),
                   d->names.end());
    // A name that pointed into the deleted sheet becomes #REF!, as in Excel.
    for (DefinedName &dn : d->names)
        if (replaceSheetRef(dn.text, name, QString()) != dn.text)
            dn.text = QStringLiteral("#REF!");
    // The sheet's relationships and content type go with it; the parts it referred to stay in the
    // package.
    const QString rels = relsPartOf(sheet->m_partName);
    d->parts.remove(rels);
    d->order.removeAll(rels);
    d->overrides.remove(sheet->m_partName);
    // Done before the erase, while positions still count the sheet being deleted. The right
    // neighbour becomes active, or the left one when the last tab is deleted: of three sheets,
    // deleting 0 activates 1 and deleting 2 also activates 1.
    if (m_active == sheet)
        m_active = at + 1 < sheetCount() ? this->sheet(at + 1) : this->sheet(at - 1);
    m_sheets.erase(m_sheets.begin() + at);
}

// ---- writing --------------------------------------------------------------------------

// Sets or removes tabSelected on the first sheetView of a sheet's text.
static QString markSelected(const QString &text, bool selected)
{
    // The optional prefix group lets the pattern match both <sheetView> and <x:sheetView>. Without
    // such a tag the text is returned unchanged.
    static const QRegularExpression view(QStringLiteral("<(?:\\w+:)?sheetView\\b[^>]*>"));
    const auto m = view.match(text);
    if (!m.hasMatch())
        return text;
    QString tag = removeAttribute(m.captured(), QStringLiteral("tabSelected"));
    if (selected)
        tag = setAttribute(tag, QStringLiteral("tabSelected"), QStringLiteral("1"));
    QString out = text;
    return out.replace(m.capturedStart(), m.capturedLength(), tag);
}

// Takes one of two paths. A sheet without parsed data is copied from its original bytes; one with
// parsed data is put together from its document, with columns, merges and rows generated from the
// current state. saveAs() calls it with a file, copySheet() with a memory buffer.
void Workbook::writeSheet(Worksheet *sheet, QIODevice *out)
{
    const bool active = sheet == m_active;
    if (!sheet->m_data) {
        // Untouched: the part as read, with only its selection mark adjusted.
        const QByteArray &orig = sheet->m_original;
        if (sheet->m_foreign) {
            out->write(orig);
            return;
        }
        // Just the head of the part is decoded and searched; the rows, often the bulk of it, go
        // out as raw bytes. The cut falls after the "<" of the tag, which is harmless because the
        // halves are written back to back. It lands on an ASCII letter, so no UTF-8 sequence is
        // split.
        qsizetype cut = orig.indexOf("sheetData");
        if (cut < 0)
            cut = orig.size();
        out->write(markSelected(QString::fromUtf8(orig.left(cut)), active).toUtf8());
        out->write(orig.constData() + cut, orig.size() - cut);
        return;
    }
    SheetData &sd = *sheet->m_data;
    // The changes below go into a copy, so writing leaves the sheet as it was and it can be
    // written again.
    XmlDoc doc = sd.doc;
    const QString &px = doc.prefix;
    const QStringList &order = worksheetChildOrder();

    QString cols;
    for (const ColRange &c : sd.cols) {
        // A negative width or style means "not set"; a range that has neither, and no other
        // attributes, carries no information.
        if (c.width < 0 && c.style < 0 && c.rawAttrs.isEmpty())
            continue;
        cols += QStringLiteral("<%1col min=\"%2\" max=\"%3\"").arg(px).arg(c.min).arg(c.max);
        // The shortest form that reads back as the same double: 8.43 is written as 8.43, without a
        // tail of rounding digits.
        if (c.width >= 0)
            cols += QStringLiteral(" width=\"%1\"").arg(QString::number(c.width, 'g', QLocale::FloatingPointShortest));
        if (c.style >= 0)
            cols += QStringLiteral(" style=\"%1\"").arg(c.style);
        if (c.customWidth)
            cols += QStringLiteral(" customWidth=\"1\"");
        cols += c.rawAttrs + QStringLiteral("/>");
    }
    if (!cols.isEmpty())
        cols = QStringLiteral("<%1cols>").arg(px) + cols + QStringLiteral("</%1cols>").arg(px);
    doc.set(QStringLiteral("cols"), cols, order);

    QString merges;
    if (!sd.merges.isEmpty()) {
        merges = QStringLiteral("<%1mergeCells count=\"%2\">").arg(px).arg(sd.merges.size());
        // QRect's right() and bottom() belong to the rectangle, as both ends of a cell range do:
        // top 3 with height 2 gives bottom 4, so the range ends in row 4.
        for (const QRect &m : sd.merges)
            merges += QStringLiteral("<%1mergeCell ref=\"%2%3:%4%5\"/>")
                          .arg(px, columnName(m.left()))
                          .arg(m.top())
                          .arg(columnName(m.right()))
                          .arg(m.bottom());
        merges += QStringLiteral("</%1mergeCells>").arg(px);
    }
    doc.set(QStringLiteral("mergeCells"), merges, order);

    // Stands in for the rows, so that they can be streamed when the loop reaches this child
    // instead of being built up as one huge string. U+0001 is not allowed in XML 1.0, so real
    // content cannot be mistaken for it.
    static const QString marker = QStringLiteral("\x01rows\x01");
    doc.set(QStringLiteral("sheetData"), marker, order);
    const int vi = doc.find(QStringLiteral("sheetViews"));
    if (vi >= 0)
        doc.children[size_t(vi)].raw = markSelected(doc.children[size_t(vi)].raw, active);

    auto put = [&](const QString &s) {
        if (out->write(s.toUtf8()) < 0)
            throw Error(QStringLiteral("ファイルに書き込めません。"));
    };
    put(doc.prolog);
    for (const auto &child : doc.children) {
        if (child.raw != marker) {
            put(child.raw);
            continue;
        }
        put(QStringLiteral("<%1sheetData>").arg(px));
        // The spill file holds rows that are already serialised, and they go out ahead of those in
        // memory. Rows must ascend within sheetData, so spilled rows have to come before the ones
        // in sd.rows.
        if (sd.spill) {
            sd.spill->flush();
            sd.spill->seek(0);
            while (!sd.spill->atEnd())
                if (out->write(sd.spill->read(1 << 20)) < 0)
                    throw Error(QStringLiteral("ファイルに書き込めません。"));
            // Reading moved the file position, so it is put back to the end, where rows spilled
            // later must be appended.
            sd.spill->seek(sd.spill->size());
        }
        QByteArray buf;
        buf.reserve(1 << 21);
        const QByteArray pxUtf8 = px.toUtf8();
        auto flush = [&] {
            if (out->write(buf) < 0)
                throw Error(QStringLiteral("ファイルに書き込めません。"));
            buf.clear();
        };
        for (const auto &[r, row] : sd.rows) {
            if (row.isBare())
                continue;
            appendRow(buf, pxUtf8, r, row);
            // Rows are gathered and passed on at about 1 MiB, which avoids a write per row while
            // keeping the memory needed independent of the sheet's length.
            if (buf.size() > (1 << 20))
                flush();
        }
        flush();
        put(QStringLiteral("</%1sheetData>").arg(px));
    }
    put(doc.epilog);
}

static bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // Without MOVEFILE_REPLACE_EXISTING the move would fail when the target exists;
    // MOVEFILE_WRITE_THROUGH makes the call wait until the move has reached the disk.
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    // rename() replaces an existing target in one step but does not work across file systems,
    // which is why saveAs() creates its temporary file in the target's own folder.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

// Gives `file` the permission bits of `like` when that exists, else those
// of a new file under the process's umask.
static bool setFileMode(const QString &file, const QString &like)
{
#ifdef Q_OS_UNIX
    struct stat st;
    mode_t mode;
    if (::stat(QFile::encodeName(like).constData(), &st) == 0) {
        // Drops the file type bits and keeps the permissions together with the setuid, setgid and
        // sticky bits.
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. It belongs to the
        // whole process: a file created by another thread between the two calls would get no mask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a usual mask of 022 this gives 0644.
        mode = 0666 & ~mask;
    }
    return ::chmod(QFile::encodeName(file).constData(), mode) == 0;
#else
    Q_UNUSED(file);
    Q_UNUSED(like);
    return true;
#endif
}

QStringList Workbook::cutCells() const
{
    return d->cutCells;
}

// Generates the workbook part, its relationships and the content types, writes the sheets to
// temporary files, packs everything into a new archive beside the target and finally renames that
// over it. Until the rename the existing file is untouched, so a failed save does not damage it.
void Workbook::saveAs(const QString &path)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(target);
    const QFileInfo fi(target);
    if (fi.isDir())
        throw Error(QStringLiteral("%1 はフォルダです。").arg(shown));
    if (!QDir().mkpath(fi.absolutePath()))
        throw Error(QString::fromUtf8(qxwords::CannotCreateFolderArg).arg(QDir::toNativeSeparators(fi.absolutePath())));

    Impl &dd = *d;
    // The workbook part: sheets, defined names, the active tab.
    XmlDoc wb = dd.wbDoc;
    const QString px = wb.prefix;
    // If the workbook element declares no prefix for relationship ids, each sheet element declares
    // "r" itself through rDecl.
    QString rPrefix = wb.prefixOf(ns::rel);
    const QString rDecl = rPrefix.isEmpty() ? QStringLiteral(" xmlns:r=\"%1\"").arg(ns::rel) : QString();
    if (rPrefix.isEmpty())
        rPrefix = QStringLiteral("r:");
    // The relationships, like the workbook document and the overrides, are copied and the sheets
    // added to the copy; adding them to the members would duplicate them at the next save.
    QVector<Relationship> rels = dd.wbRels;
    QString sheets = QStringLiteral("<%1sheets>").arg(px);
    QMap<QString, QString> overrides = dd.overrides;
    int sheetId = 1;
    for (const auto &s : m_sheets) {
        QString rid;
        // Relationships added for earlier sheets count as taken too: with styles at rId1, the
        // first sheet gets rId2 and the second rId3.
        for (int n = 1; rid.isEmpty(); ++n) {
            const QString id = QStringLiteral("rId%1").arg(n);
            if (std::none_of(rels.begin(), rels.end(), [&](const Relationship &r) { return r.id == id; }))
                rid = id;
        }
        // The type of a foreign sheet comes from the relationship part as read, because open()
        // removed the sheets from wbRels. Its content type is still among the overrides.
        QString type = ns::worksheetType;
        if (s->m_foreign) {
            // Keep the relationship type of a chart or dialog sheet as it was.
            for (const auto &r : parseRels(dd.parts.value(relsPartOf(dd.wbPart))))
                if (resolvePart(dd.wbPart, r.target) == s->m_partName)
                    type = r.type;
        } else {
            overrides.insert(s->m_partName, ns::worksheetContent);
        }
        rels.append({rid, type, relativeTarget(dd.wbPart, s->m_partName), QString()});
        // sheetId values must be unique; keep them small and in order.
        sheets += QStringLiteral("<%1sheet name=\"%2\" sheetId=\"%3\"%4%5%6id=\"%7\"/>")
                      .arg(px, escaped(s->m_name, true))
                      .arg(sheetId++)
                      .arg(s->m_rawAttrs, rDecl, QStringLiteral(" ") + rPrefix, rid);
    }
    sheets += QStringLiteral("</%1sheets>").arg(px);
    wb.set(QStringLiteral("sheets"), sheets, workbookOrder());
    QString names;
    for (const DefinedName &dn : dd.names) {
        if (dn.text.contains(QChar(1)))
            continue;
        names += QStringLiteral("<%1definedName%2").arg(px, dn.attrs);
        // The position is worked out now, so it fits the current sheet order even after sheets
        // were inserted or deleted.
        if (dn.local)
            names += QStringLiteral(" localSheetId=\"%1\"").arg(dn.local->index());
        names += u'>' + escaped(dn.text) + QStringLiteral("</%1definedName>").arg(px);
    }
    if (!names.isEmpty())
        names = QStringLiteral("<%1definedNames>").arg(px) + names + QStringLiteral("</%1definedNames>").arg(px);
    wb.set(QStringLiteral("definedNames"), names, workbookOrder());
    if (dd.formulasMoved) {
        // Copied formulas still carry the values of their source cells.
        const int ci = wb.find(QStringLiteral("calcPr"));
        // Matches just the opening tag, so that an attribute can be added and the rest of the
        // element left as it is.
        static const QRegularExpression tagRe(QStringLiteral("^<[^>]*?(/?>)"));
        if (ci < 0) {
            wb.set(QStringLiteral("calcPr"), QStringLiteral("<%1calcPr fullCalcOnLoad=\"1\"/>").arg(px), workbookOrder());
        } else {
            QString &raw = wb.children[size_t(ci)].raw;
            const auto m = tagRe.match(raw);
            if (m.hasMatch())
                raw.replace(0, m.capturedLength(), setAttribute(m.captured(), QStringLiteral("fullCalcOnLoad"), QStringLiteral("1")));
        }
    }
    const int activeIndex = m_active ? m_active->index() : 0;
    const int bi = wb.find(QStringLiteral("bookViews"));
    if (bi < 0) {
        wb.set(QStringLiteral("bookViews"),
               QStringLiteral("<%1bookViews><%1workbookView activeTab=\"%2\"/></%1bookViews>").arg(px).arg(activeIndex),
               workbookOrder());
    } else {
        QString &raw = wb.children[size_t(bi)].raw;
        static const QRegularExpression view(QStringLiteral("<(?:\\w+:)?workbookView\\b[^>]*>"));
        const auto m = view.match(raw);
        if (m.hasMatch()) {
            // firstSheet, the leftmost tab shown, is a position as well and may no longer fit
            // after sheets were added or removed, so it is dropped.
            QString tag = removeAttribute(m.captured(), QStringLiteral("firstSheet"));
            // 0 is the default for activeTab, so for the first sheet the attribute is removed
            // instead of written.
            tag = activeIndex ? setAttribute(tag, QStringLiteral("activeTab"), QString::number(activeIndex))
                              : removeAttribute(tag, QStringLiteral("activeTab"));
            raw.replace(m.capturedStart(), m.capturedLength(), tag);
        }
    }

    QString types = xmlHead()
        + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">");
    for (auto it = dd.defaults.begin(); it != dd.defaults.end(); ++it)
        types += QStringLiteral("<Default Extension=\"%1\" ContentType=\"%2\"/>").arg(escaped(it.key(), true), escaped(it.value(), true));
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        types += QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>").arg(escaped(it.key(), true), escaped(it.value(), true));
    types += QStringLiteral("</Types>");

    // Sheets are written to files first; the archive reads them at the end.
    QTemporaryDir tmp;
    if (!tmp.isValid())
        throw Error(QStringLiteral("一時フォルダを作成できません。"));
    std::vector<std::pair<QString, QString>> sheetFiles;
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        // The files are named by position, so characters in a sheet's name cannot cause trouble in
        // the file system.
        const QString file = tmp.filePath(QStringLiteral("s%1.xml").arg(i));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw Error(QString::fromUtf8(qxwords::CannotCreateTempFile));
        writeSheet(m_sheets[i].get(), &f);
        // QFile buffers its writes, so a full disk may show up only here.
        if (!f.flush())
            throw Error(QString::fromUtf8(qxwords::CannotWriteTempFile));
        f.close();
        sheetFiles.emplace_back(m_sheets[i]->m_partName, file);
    }

    // A list, because `entries` stores pointers to its elements and a list does not move them as
    // it grows; a vector would.
    std::list<QByteArray> keep; // buffers must outlive zip_close
    std::vector<std::pair<QString, const QByteArray *>> entries;
    keep.push_back(types.toUtf8());
    entries.emplace_back(QStringLiteral("[Content_Types].xml"), &keep.back());
    for (const QString &name : dd.order) {
        if (name == dd.wbPart) {
            keep.push_back(wb.text().toUtf8());
            entries.emplace_back(name, &keep.back());
        } else if (name == relsPartOf(dd.wbPart)) {
            // Its current content comes from `rels` and is added after the loop.
            continue;
        } else if (name == dd.stylesPart && dd.styles.changed) {
            // Styles are generated again only if they were changed; otherwise the branch below
            // writes the bytes as read.
            keep.push_back(dd.styles.save());
            entries.emplace_back(name, &keep.back());
        } else if (dd.parts.contains(name)) {
            entries.emplace_back(name, &dd.parts[name]);
        }
    }
    keep.push_back(writeRels(rels));
    entries.emplace_back(relsPartOf(dd.wbPart), &keep.back());

    // Written under a temporary name beside the target, which it replaces
    // only once complete.
    QString tmpName;
    {
        QTemporaryFile tf(fi.absolutePath() + QStringLiteral("/.~") + fi.fileName() + QStringLiteral(".XXXXXX"));
        // QTemporaryFile serves to create a file with an unused name. It must not delete that file
        // when the block ends, because the archive is written to it; from here on removing it is
        // up to fail().
        tf.setAutoRemove(false);
        if (!tf.open())
            throw Error(QStringLiteral("%1 に書き込めません。").arg(shown));
        tmpName = tf.fileName();
    }
    auto fail = [&](const QString &why) {
        QFile::remove(tmpName);
        throw Error(QStringLiteral("%1 に保存できません: %2").arg(shown, why));
    };
    int err = 0;
    // The file already exists and is empty; ZIP_TRUNCATE makes libzip start a new archive instead
    // of trying to read one from it.
    zip_t *z = zip_open(QFile::encodeName(tmpName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        fail(QStringLiteral("zip_open %1").arg(err));
    auto add = [&](const QString &name, zip_source_t *src) {
        const zip_int64_t idx = src ? zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0 && src)
            zip_source_free(src); // not taken over by the archive
        if (idx < 0 || zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, zip_uint32_t(m_level)) < 0) {
            // The message belongs to the archive handle, so it is copied before zip_discard()
            // frees the handle.
            const QString why = QString::fromUtf8(zip_strerror(z));
            zip_discard(z);
            fail(why);
        }
    };
    // The final 0 tells libzip not to free the buffer. It does not copy the data either, so `keep`
    // and `parts` must stay unchanged until zip_close().
    for (const auto &[name, data] : entries)
        add(name, zip_source_buffer(z, data->constData(), zip_uint64_t(data->size()), 0));
    for (const auto &[name, file] : sheetFiles)
        add(name, zip_source_file(z, QFile::encodeName(file).constData(), 0, 0));
    // Compressing and writing take place here, so a full disk or an unreadable sheet file is
    // reported now. A failed close leaves the handle open, hence the discard.
    if (zip_close(z) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        fail(why);
    }
    // The temporary file is private to the user; the saved workbook keeps
    // the mode of the file it replaces, and a new one gets the user's
    // normal mode, as any program that writes the file would give it.
    if (!setFileMode(tmpName, target))
        fail(QStringLiteral("chmod"));
    // Comes last, after the mode has been set, so the target goes straight from the old workbook
    // to the finished one with its proper permissions.
    if (!replaceFile(tmpName, target))
        fail(QStringLiteral("rename"));
}

} // namespace xlsx
