#include "platform/ui/qximages.h"

#include "platform/base/objectkind.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStandardPaths>
#include <QWidget>

namespace qxui {

namespace {

// ---------------------------------------------------------------------------
// Theme icons: the freedesktop names tried for an index, first found wins.

struct ThemeEntry {
    int index;
    const char *names; // blank-separated
};

const ThemeEntry kThemeIcons[] = {
    {5, "network-server"},                          // server, session monitor
    {6, "object-locked system-lock-screen"},        // lock monitor
    {7, "document-export document-save-as"},        // backup
    {8, "document-import document-open"},           // restore
    {9, "insert-table document-import"},            // load
    {10, "text-x-sql application-sql text-x-generic"}, // SQL window
    {11, "text-x-script application-x-shellscript text-x-generic"}, // script window
    {12, "view-list-text view-list-details"},       // tables and columns, column picker
    {13, "network-connect"},                        // log on
    {14, "network-disconnect"},                     // log off
    {15, "dialog-ok-apply dialog-ok"},              // commit, save, create
    {16, "view-refresh"},                           // rollback, refresh, revert
    {17, "document-open"},                          // open
    {18, "document-save-as document-save"},         // script output
    {19, "edit-undo"},
    {20, "edit-cut"},
    {21, "edit-copy"},
    {22, "edit-paste"},
    {23, "edit-find"},                              // find
    {24, "system-search edit-find"},                // full-text search
    {25, "window-duplicate window-new"},            // cascade
    {26, "view-split-top-bottom"},                  // tile one above the other
    {27, "view-split-left-right"},                  // tile side by side
    {28, "media-playback-start system-run"},        // execute
    {29, "go-previous"},                            // previous
    {30, "go-next"},                                // next
    {31, "go-first"},                               // add all / first
    {32, "go-previous"},                            // add / previous page
    {33, "go-next"},                                // remove / next page
    {34, "go-last"},                                // remove all / last
    {35, "go-up"},                                  // move up
    {36, "go-down"},                                // move down, output
    {37, "go-top go-first"},                        // first record
    {38, "go-bottom go-last"},                      // last record
    {39, "list-add"},                               // add a row or column
    {40, "list-remove"},                            // delete a row or column
    {41, "edit-delete"},                            // delete
    {42, "application-exit window-close"},          // exit, close
    {43, "debug-run system-run"},                   // test run
    {44, "x-office-spreadsheet"},                   // Excel output
    {72, "folder"},                                 // directory, category
    {86, "edit-clear-history edit-delete"},         // delete history
    {87, "object-rotate-right transform-rotate view-refresh"}, // turn the grid (rows or columns)
    {88, "format-text-code text-x-script"},         // source list
    {89, "view-statistics office-chart-bar"},       // execution plan
    {91, "security-high object-locked"},            // grant
    {92, "view-process-tree"},                      // cross reference
    {93, "document-edit accessories-text-editor"},  // comment, reference entry
    {94, "view-list-details"},                      // object list window
    {95, "view-list-tree"},                         // dependent objects
    {96, "view-filter"},                            // condition and sort
    {98, "document-print"},
    {99, "document-print-preview"},
    {100, "zoom-in"},
    {101, "zoom-out"},
    {103, "tools-wizard system-run"},               // data generation
    {105, "media-record"},                          // SQL capture
    {106, "table view-list-details"},               // access matrix
    {107, "speedometer utilities-system-monitor"},  // performance
    {110, "code-context format-text-code"},         // SQL builder
    {117, "edit-clear"},                            // clear conditions
    {118, "checkmark dialog-ok"},                   // marked item
    {119, "vcs-diff view-split-left-right"},        // object comparison
    {120, "help-hint tools-wizard"},                // index adviser
    // The program's own indexes, for commands the image list gives none.
    {200, "edit-redo"},
    {201, "edit-rename"},
    {202, "edit-select-all"},
    {203, "select-rectangular edit-select"},        // block selection mode
    {204, "go-down-search edit-find"},              // find next
    {205, "go-up-search edit-find"},                // find previous
    {206, "edit-find-replace"},
    {207, "go-jump"},                               // go to line
    {208, "format-justify-left"},                   // format SQL
    {209, "format-text-uppercase"},
    {210, "format-text-lowercase"},
    {211, "format-indent-more"},
    {212, "format-indent-less"},
    {213, "help-contents documentation"},           // help, SQL reference
    {214, "configure preferences-system"},          // options
    {215, "preferences-desktop-font configure"},    // editor options
    {216, "document-properties configure"},         // script, command and report settings
    {217, "window-minimize"},
    {218, "view-list-icons"},                       // list view
    {219, "help-about dialog-information"},         // support information
    {220, "table view-list-details"},               // open a table's or view's rows
    {221, "bookmark-new"},                          // add to the work space
    {222, "view-restore edit-reset"},               // tool bars back to their places
    {223, "bookmarks bookmark-new"},                // the work-space strip
    {224, "window window-duplicate"},               // the task bar
    {225, "kt-show-statusbar view-list-text"},      // the status bar
    {226, "view-list-text format-list-unordered"},  // list style
    {227, "view-list-details"},                     // detail style
    {228, "align-vertical-top go-top"},             // placed at the top
    {229, "align-vertical-bottom go-bottom"},       // at the bottom
    {230, "align-horizontal-left go-first"},        // at the left
    {231, "align-horizontal-right go-last"},        // at the right
    {232, "configure-toolbars configure"},          // the tool bars
    {233, "transform-move view-restore"},           // placement
    {234, "document-new list-add"},                 // new objects
    {235, "go-home internet-web-browser"},          // the maker's web pages
};

QStringList themeNames(int index)
{
    for (const ThemeEntry &e : kThemeIcons)
        if (e.index == index)
            return QString::fromLatin1(e.names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return {};
}

bool themeInstalled(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QString &dir : QIcon::themeSearchPaths())
        if (QFileInfo::exists(dir + QLatin1Char('/') + name + QStringLiteral("/index.theme")))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Drawn glyphs, on a 16 x 16 grid: a light tint of the kind's colour as fill,
// the colour itself for outlines and marks.

enum Glyph {
    gNone,
    gProgram,
    gDatabase,
    gUser,
    gSelfUser,
    gRole,
    gSchema,
    gSessionSchema,
    gTable,
    gView,
    gIndex,
    gSequence,
    gFunction,
    gType,
    gTrigger,
    gRule,
    gConstraint,
    gTablespace,
    gTreeSchemaFirst,
    gTreeKindFirst,
    gResult,
    gArgIn,
    gArgOut,
    gArgInOut,
    gBadge, // a rounded badge with a short label
};

struct GlyphEntry {
    int index;
    Glyph glyph;
    const char *label; // gBadge only
    QRgb colour;
};

// Colours of the kinds; related kinds share a colour.
constexpr QRgb cTable = 0x2f6fb5, cView = 0x2e8b57, cIndex = 0xb8860b, cSequence = 0x7b4fb3,
               cFunction = 0xd2691e, cType = 0xb03a8c, cTrigger = 0xd23c2a, cRule = 0x16837f,
               cConstraint = 0xa83240, cSchema = 0xb8860b, cDatabase = 0x3d5a80, cUser = 0x4a6fa5,
               cSelf = 0x2e8b57, cRole = 0x7a5c99, cStore = 0x5f6b7a, cArg = 0x3d6fb0, cJava = 0x8b5a2b,
               cOther = 0x5f6b7a;

const GlyphEntry kGlyphs[] = {
    {0, gProgram, nullptr, cDatabase},
    {1, gDatabase, nullptr, cDatabase},
    {ObjectKind::User, gUser, nullptr, cUser},
    {ObjectKind::Users, gSelfUser, nullptr, cSelf},
    {ObjectKind::Schema, gSchema, nullptr, cSchema},
    {ObjectKind::SessionSchema, gSessionSchema, nullptr, cSchema},
    {ObjectKind::Table, gTable, nullptr, cTable},
    {ObjectKind::Index, gIndex, nullptr, cIndex},
    {ObjectKind::View, gView, nullptr, cView},
    {ObjectKind::JavaSource, gBadge, "JS", cJava},
    {ObjectKind::JavaClass, gBadge, "JC", cJava},
    {ObjectKind::JavaResource, gBadge, "JR", cJava},
    {ObjectKind::Procedure, gBadge, "P", cFunction},
    {ObjectKind::Function, gFunction, nullptr, cFunction},
    {ObjectKind::Package, gBadge, "PK", cFunction},
    {ObjectKind::PackageBody, gBadge, "PB", cFunction},
    {ObjectKind::Type, gType, nullptr, cType},
    {ObjectKind::TypeBody, gBadge, "TB", cType},
    {ObjectKind::Trigger, gTrigger, nullptr, cTrigger},
    {ObjectKind::Sequence, gSequence, nullptr, cSequence},
    {ObjectKind::Cluster, gBadge, "CL", cTable},
    {ObjectKind::Synonym, gBadge, "SY", cRule},
    {ObjectKind::MaterializedView, gBadge, "MV", cView},
    {ObjectKind::MaterializedViewLog, gBadge, "ML", cView},
    {ObjectKind::RefreshGroup, gBadge, "RG", cView},
    {ObjectKind::DatabaseLink, gBadge, "DL", cDatabase},
    {ObjectKind::Library, gBadge, "LB", cOther},
    {ObjectKind::Constraint, gConstraint, nullptr, cConstraint},
    {ObjectKind::Profile, gBadge, "PF", cUser},
    {ObjectKind::Role, gRole, nullptr, cRole},
    {ObjectKind::Tablespace, gTablespace, nullptr, cStore},
    {ObjectKind::RollbackSegment, gBadge, "RS", cStore},
    {ObjectKind::TablePartition, gBadge, "TP", cTable},
    {ObjectKind::IndexPartition, gBadge, "IP", cIndex},
    {75, gTreeSchemaFirst, nullptr, cOther},
    {76, gTreeKindFirst, nullptr, cOther},
    {79, gResult, nullptr, cArg},
    {80, gArgIn, nullptr, cArg},
    {81, gArgOut, nullptr, cArg},
    {82, gArgInOut, nullptr, cArg},
    {ObjectKind::Rule, gRule, nullptr, cRule},
};

const GlyphEntry *glyphOf(int index)
{
    for (const GlyphEntry &e : kGlyphs)
        if (e.index == index)
            return &e;
    return nullptr;
}

QColor tint(const QColor &c)
{
    // The fill: the colour mixed with white.
    return QColor((c.red() + 3 * 255) / 4, (c.green() + 3 * 255) / 4, (c.blue() + 3 * 255) / 4);
}

QPen outline(const QColor &c, qreal width = 1.0)
{
    QPen pen(c.darker(115), width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void drawLabel(QPainter &p, const QRectF &r, const QString &text, const QColor &colour, int pixelSize)
{
    QFont f;
    f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    f.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

void drawBadge(QPainter &p, const QColor &c, const QString &label)
{
    p.setPen(outline(c));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2.5, 2.5);
    drawLabel(p, QRectF(1, 2, 14, 12), label, Qt::white, label.size() > 1 ? 7 : 10);
}

void drawGrid(QPainter &p, const QColor &c)
{
    const QRectF frame(1.5, 2.5, 13, 11);
    p.setPen(outline(c));
    p.setBrush(tint(c));
    p.drawRect(frame);
    p.setBrush(c);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    p.setPen(QPen(c, 1.0));
    p.drawLine(QPointF(2, 9.5), QPointF(14, 9.5));
    p.drawLine(QPointF(6.5, 6), QPointF(6.5, 13));
    p.drawLine(QPointF(10.5, 6), QPointF(10.5, 13));
}

void drawView(QPainter &p, const QColor &c)
{
    // A frame with a title band, and an eye in it.
    p.setPen(outline(c));
    p.setBrush(tint(c));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(c);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    QPainterPath eye;
    eye.moveTo(3, 9.5);
    eye.quadTo(8, 4.5, 13, 9.5);
    eye.quadTo(8, 14.5, 3, 9.5);
    p.setPen(QPen(c.darker(115), 1.0));
    p.setBrush(Qt::white);
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(c.darker(130));
    p.drawEllipse(QPointF(8, 9.5), 1.8, 1.8);
}

void drawKey(QPainter &p, const QColor &c)
{
    p.setPen(outline(c, 1.6));
    p.setBrush(tint(c));
    p.drawEllipse(QPointF(4.8, 8), 3.0, 3.0);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(7.8, 8), QPointF(14.3, 8));
    p.drawLine(QPointF(11.3, 8), QPointF(11.3, 11));
    p.drawLine(QPointF(14, 8), QPointF(14, 10.5));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(4.8, 8), 1.0, 1.0);
}

void drawSequence(QPainter &p, const QColor &c)
{
    // Three ascending steps: numbers that only grow.
    p.setPen(outline(c));
    p.setBrush(tint(c));
    p.drawRect(QRectF(1.5, 9.5, 4, 4));
    p.setBrush(tint(c).darker(110));
    p.drawRect(QRectF(5.5, 6.5, 4, 7));
    p.setBrush(c);
    p.drawRect(QRectF(9.5, 2.5, 5, 11));
}

void drawFunction(QPainter &p, const QColor &c)
{
    p.setPen(outline(c));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2.5, 2.5);
    QFont f;
    f.setFamily(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(10);
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 2, 14, 12), Qt::AlignCenter, QStringLiteral("fx"));
}

void drawType(QPainter &p, const QColor &c)
{
    // A block letter T on a tinted tile.
    p.setPen(outline(c));
    p.setBrush(tint(c));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(4, 4, 8, 2.2));
    p.drawRect(QRectF(6.9, 4, 2.2, 8.5));
}

void drawTrigger(QPainter &p, const QColor &c)
{
    QPainterPath bolt;
    bolt.moveTo(9.5, 0.8);
    bolt.lineTo(3, 9);
    bolt.lineTo(7.3, 9);
    bolt.lineTo(5.8, 15.2);
    bolt.lineTo(13, 6.3);
    bolt.lineTo(8.7, 6.3);
    bolt.lineTo(10.8, 0.8);
    bolt.closeSubpath();
    p.setPen(outline(c));
    p.setBrush(QColor(0xf5b82e));
    p.drawPath(bolt);
}

void drawRule(QPainter &p, const QColor &c)
{
    // A page with a folded corner and an arrow: "on this, do that".
    QPainterPath page;
    page.moveTo(2.5, 1.5);
    page.lineTo(10.5, 1.5);
    page.lineTo(13.5, 4.5);
    page.lineTo(13.5, 14.5);
    page.lineTo(2.5, 14.5);
    page.closeSubpath();
    p.setPen(outline(c));
    p.setBrush(tint(c));
    p.drawPath(page);
    p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
    p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
    p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(4.5, 9.5), QPointF(11, 9.5));
    p.drawLine(QPointF(8.5, 7), QPointF(11, 9.5));
    p.drawLine(QPointF(8.5, 12), QPointF(11, 9.5));
}

void drawConstraint(QPainter &p, const QColor &c)
{
    QPainterPath shield;
    shield.moveTo(8, 1.2);
    shield.lineTo(14, 3.4);
    shield.lineTo(14, 8);
    shield.cubicTo(14, 11.5, 11, 13.8, 8, 15);
    shield.cubicTo(5, 13.8, 2, 11.5, 2, 8);
    shield.lineTo(2, 3.4);
    shield.closeSubpath();
    p.setPen(outline(c));
    p.setBrush(tint(c));
    p.drawPath(shield);
    p.setPen(QPen(c, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(7.2, 10.5), QPointF(11, 5.5)}));
}

void drawCylinder(QPainter &p, const QColor &c, const QRectF &r)
{
    const qreal lid = r.height() / 4;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + lid / 2);
    body.lineTo(r.left(), r.bottom() - lid / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - lid, r.width(), lid), 180, 180);
    body.lineTo(r.right(), r.top() + lid / 2);
    p.setPen(outline(c));
    p.setBrush(tint(c));
    p.drawPath(body);
    p.setBrush(c);
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(r.left(), r.top() + lid * 1.2, r.width(), lid), 180 * 16, 180 * 16);
}

void drawPerson(QPainter &p, const QColor &c, const QPointF &at, qreal s)
{
    // Head and shoulders; `at` is the top of the head, s the scale.
    p.setPen(outline(c));
    p.setBrush(tint(c));
    QPainterPath body;
    body.moveTo(at.x() - 5 * s, at.y() + 13 * s);
    body.cubicTo(at.x() - 5 * s, at.y() + 7.5 * s, at.x() + 5 * s, at.y() + 7.5 * s, at.x() + 5 * s,
                 at.y() + 13 * s);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(c);
    p.drawEllipse(QPointF(at.x(), at.y() + 3.2 * s), 2.8 * s, 2.8 * s);
}

void drawFolder(QPainter &p, const QColor &c)
{
    QPainterPath folder;
    folder.moveTo(1.5, 3.5);
    folder.lineTo(6, 3.5);
    folder.lineTo(7.5, 5);
    folder.lineTo(14.5, 5);
    folder.lineTo(14.5, 13.5);
    folder.lineTo(1.5, 13.5);
    folder.closeSubpath();
    p.setPen(outline(c));
    p.setBrush(QColor(0xf3d27a));
    p.drawPath(folder);
    // Two entries inside: a schema holds objects.
    p.setPen(QPen(c.darker(115), 1.0));
    p.drawLine(QPointF(4, 8.5), QPointF(12, 8.5));
    p.drawLine(QPointF(4, 11), QPointF(10, 11));
}

void drawTablespace(QPainter &p, const QColor &c)
{
    // A disk drive.
    p.setPen(outline(c));
    p.setBrush(tint(c));
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 8), 1.5, 1.5);
    p.setBrush(c);
    p.drawRect(QRectF(1.5, 9.5, 13, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4caf50));
    p.drawEllipse(QPointF(12, 7), 1.1, 1.1);
}

void drawArrow(QPainter &p, const QColor &c, QPointF from, QPointF to, bool headAtStart)
{
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const auto head = [&](QPointF tip, QPointF tail) {
        const qreal dx = tip.x() > tail.x() ? -3 : 3;
        p.drawLine(tip, QPointF(tip.x() + dx, tip.y() - 3));
        p.drawLine(tip, QPointF(tip.x() + dx, tip.y() + 3));
    };
    head(to, from);
    if (headAtStart)
        head(from, to);
}

void drawGlyph(QPainter &p, const GlyphEntry &g);

void drawMini(QPainter &p, int index, QPointF at, qreal scale)
{
    if (const GlyphEntry *e = glyphOf(index)) {
        p.save();
        p.translate(at);
        p.scale(scale, scale);
        drawGlyph(p, *e);
        p.restore();
    }
}

void drawTreeOrder(QPainter &p, int upper, int lower)
{
    p.setPen(QPen(QColor(cOther), 1.0));
    p.drawLine(QPointF(4, 8), QPointF(4, 12.5));
    p.drawLine(QPointF(4, 12.5), QPointF(7, 12.5));
    drawMini(p, upper, QPointF(0, 0), 0.55);
    drawMini(p, lower, QPointF(7, 7), 0.55);
}

void drawGlyph(QPainter &p, const GlyphEntry &g)
{
    const QColor c(g.colour);
    switch (g.glyph) {
    case gProgram:
        drawCylinder(p, c, QRectF(2.5, 1.5, 11, 13));
        drawLabel(p, QRectF(2, 5, 12, 10), QStringLiteral("Q"), c.darker(130), 8);
        break;
    case gDatabase:
        drawCylinder(p, c, QRectF(2.5, 1.5, 11, 13));
        break;
    case gUser:
    case gSelfUser:
        drawPerson(p, c, QPointF(8, 1.5), 1.0);
        break;
    case gRole:
        drawPerson(p, c.lighter(130), QPointF(10.5, 1.5), 0.85);
        drawPerson(p, c, QPointF(6, 3.5), 0.9);
        break;
    case gSchema:
        drawFolder(p, c);
        break;
    case gSessionSchema:
        drawFolder(p, c);
        p.setPen(QPen(Qt::white, 1.0));
        p.setBrush(QColor(cSelf));
        p.drawEllipse(QPointF(12, 12), 3.3, 3.3);
        break;
    case gTable:
        drawGrid(p, c);
        break;
    case gView:
        drawView(p, c);
        break;
    case gIndex:
        drawKey(p, c);
        break;
    case gSequence:
        drawSequence(p, c);
        break;
    case gFunction:
        drawFunction(p, c);
        break;
    case gType:
        drawType(p, c);
        break;
    case gTrigger:
        drawTrigger(p, c);
        break;
    case gRule:
        drawRule(p, c);
        break;
    case gConstraint:
        drawConstraint(p, c);
        break;
    case gTablespace:
        drawTablespace(p, c);
        break;
    case gTreeSchemaFirst:
        drawTreeOrder(p, ObjectKind::Schema, ObjectKind::Table);
        break;
    case gTreeKindFirst:
        drawTreeOrder(p, ObjectKind::Table, ObjectKind::Schema);
        break;
    case gResult: {
        // The value coming back: a hooked arrow.
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(13, 2.5), QPointF(13, 10), QPointF(3.5, 10)}));
        p.drawLine(QPointF(3.5, 10), QPointF(6.5, 7));
        p.drawLine(QPointF(3.5, 10), QPointF(6.5, 13));
        break;
    }
    case gArgIn:
        // Into the routine: an arrow ending at a bar.
        p.fillRect(QRectF(12.5, 2.5, 2, 11), c.darker(115));
        drawArrow(p, c, QPointF(1.5, 8), QPointF(10.5, 8), false);
        break;
    case gArgOut:
        p.fillRect(QRectF(1.5, 2.5, 2, 11), c.darker(115));
        drawArrow(p, c, QPointF(5.5, 8), QPointF(14.5, 8), false);
        break;
    case gArgInOut:
        drawArrow(p, c, QPointF(1.5, 8), QPointF(14.5, 8), true);
        break;
    case gBadge:
        drawBadge(p, c, QString::fromLatin1(g.label));
        break;
    case gNone:
        break;
    }
}

void drawPlaceholder(QPainter &p)
{
    const QColor c(0x8a8f98);
    QPen pen(c, 1.0, Qt::DashLine);
    pen.setDashPattern({2, 1.5});
    p.setPen(pen);
    p.setBrush(QColor(0xeef0f3));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(6, 6, 4, 4));
}

// Draws an index at any size: crisp on every screen and scale factor.
class GlyphEngine : public QIconEngine
{
public:
    explicit GlyphEngine(int index) : FIndex(index) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal side = qMin(rect.width(), rect.height());
        if (side <= 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 16.0, side / 16.0);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        if (const GlyphEntry *g = glyphOf(FIndex))
            drawGlyph(*painter, *g);
        else
            drawPlaceholder(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Lists repaint their rows' icons often: draw each size once.
        const QString key = QStringLiteral("qxglyph:%1:%2x%3:%4")
                                .arg(FIndex)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(int(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        pm = QPixmap(size);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        QPixmapCache::insert(key, pm);
        return pm;
    }

    QIconEngine *clone() const override { return new GlyphEngine(FIndex); }
    QString key() const override { return QStringLiteral("qxglyph"); }

private:
    int FIndex;
};

struct IconCache {
    QHash<int, QIcon> icons;    // what imageIcon() hands out
    QHash<int, QIcon> found;    // a theme index looked up: its theme icon or the placeholder
    QHash<int, ImageKind> kinds;
};

IconCache &cache()
{
    static IconCache c;
    return c;
}

// Looks an index of the theme table up in the icon theme, once.
const QIcon &lookUp(int index)
{
    IconCache &c = cache();
    auto it = c.found.constFind(index);
    if (it != c.found.constEnd())
        return *it;
    ensureIconTheme();
    for (const QString &name : themeNames(index)) {
        if (QIcon::hasThemeIcon(name)) {
            c.kinds.insert(index, ImageKind::Theme);
            return *c.found.insert(index, QIcon::fromTheme(name));
        }
    }
    c.kinds.insert(index, ImageKind::Placeholder);
    return *c.found.insert(index, QIcon(new GlyphEngine(index)));
}

// A theme icon that is looked up when it is first drawn or measured: a
// window gives every command its image when it is made, but most of them
// are drawn only when their menu opens, if ever; the theme's folders are
// searched then, not while the program starts.
class ThemeEngine : public QIconEngine
{
public:
    explicit ThemeEngine(int index) : FIndex(index) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (scale <= 0)
            scale = 1.0;
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    // Never null: a name the theme lacks is drawn as the placeholder.
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new ThemeEngine(FIndex); }
    QString key() const override { return QStringLiteral("qxtheme"); }

private:
    const QIcon &icon() { return lookUp(FIndex); }

    int FIndex;
};

void resolve(int index)
{
    IconCache &c = cache();
    if (c.icons.contains(index))
        return;
    if (glyphOf(index)) {
        c.icons.insert(index, QIcon(new GlyphEngine(index)));
        c.kinds.insert(index, ImageKind::Glyph);
        return;
    }
    if (!themeNames(index).isEmpty()) {
        c.icons.insert(index, QIcon(new ThemeEngine(index)));
        return;
    }
    c.icons.insert(index, QIcon(new GlyphEngine(index)));
    c.kinds.insert(index, ImageKind::Placeholder);
}

} // namespace

QString defaultIconTheme()
{
    return QStringLiteral("breeze");
}

void ensureIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The offscreen and VNC platforms look for themes only in the program's
    // resources: add the folders of the freedesktop icon theme layout. The
    // system folders come last in any case, since that is where the
    // distribution's package puts the program's own theme, also for a
    // session whose XDG_DATA_DIRS leaves them out.
    QStringList paths = QIcon::themeSearchPaths();
    const auto add = [&paths](const QString &dir) {
        if (!paths.contains(dir) && QFileInfo(dir).isDir())
            paths.append(dir);
    };
    add(QDir::homePath() + QStringLiteral("/.icons"));
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        add(dir + QStringLiteral("/icons"));
    add(QStringLiteral("/usr/local/share/icons"));
    add(QStringLiteral("/usr/share/icons"));
    QIcon::setThemeSearchPaths(paths);

    // Without a desktop (a bare X server, the offscreen or VNC platform) Qt
    // names no theme, or only the index theme "hicolor" that holds no
    // command icons.
    const QString desktop = QIcon::themeName();
    if (desktop.isEmpty() || desktop == QLatin1String("hicolor") || !themeInstalled(desktop))
        QIcon::setThemeName(defaultIconTheme());
    if (QIcon::themeName() != defaultIconTheme())
        QIcon::setFallbackThemeName(defaultIconTheme());
}

ImageKind imageKind(int index)
{
    resolve(index);
    if (!cache().kinds.contains(index))
        lookUp(index);
    return cache().kinds.value(index);
}

QIcon imageIcon(int index)
{
    resolve(index);
    return cache().icons.value(index);
}

void setImage(QAction *action, int index)
{
    if (!action)
        return;
    action->setProperty("ImageIndex", index);
    action->setIcon(imageIcon(index));
}

QAction *newAction(QObject *owner, const char *name, const QString &caption, int index)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    if (index >= 0)
        setImage(a, index);
    return a;
}

void setImage(QAbstractButton *button, int index)
{
    if (!button)
        return;
    button->setProperty("ImageIndex", index);
    button->setIcon(imageIcon(index));
}

void setWindowImage(QWidget *window, int index)
{
    if (!window)
        return;
    window->setProperty("ImageIndex", index);
    window->setWindowIcon(imageIcon(index));
}

} // namespace qxui
