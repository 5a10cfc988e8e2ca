/*
 * Explains one SQL statement and shows the plan as a tree, which can be copied to the clipboard or
 * written to a workbook. SetSQL keeps the statement and ShowPlan sends its EXPLAIN and reads the
 * rows. BuildPlanLines then joins detail rows to their node, ParsePlanLines turns indentation into
 * levels and picks out the figures, and fillTree builds the tree from those records. ShowPlanRows
 * enters the same chain with rows the caller already has. A connection and a statement must be set
 * before ShowPlan. Both exports walk the tree itself, so they give what it holds at that moment.
 */
#include "sqltools/explan/rexplan.h"

#include "sqltext/sqllines.h"
#include "platform/base/qxwords.h"
#include "sqltools/toolui/toolui.h"


#include "data/excel/xlsresult.h"
#include "ddl/userquery.h"
#include "shell/main/fmain.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/ui/qxsub_copyask.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "platform/ui/qxbusy.h"
#include "platform/xlsx/xlsx.h"
#include "sqltext/sqllex.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The labels under which PostgreSQL prints the plans of sub-queries and
// WITH queries; each stands at the indentation of its parent's children.
bool isSubPlanLabel(const QString &trimmed)
{
    // The anchor keeps out conditions that merely mention a sub-plan: "SubPlan 1" matches,
    // "Filter: (hashed SubPlan 1)" does not.
    static const QRegularExpression re(QStringLiteral("^(InitPlan|SubPlan|CTE) \\S"));
    return re.match(trimmed).hasMatch();
}

// Counts leading white space in characters, so a tab counts as one column.
int indentOf(const QString &line)
{
    int i = 0;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    return i;
}

// Gives an empty string when no white space follows the word, so a text of a single word has no
// first word here.
QString firstWord(const QString &sql)
{
    const QString t = sql.trimmed();
    const int i = t.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return i < 0 ? QString() : t.left(i).trimmed();
}

} // namespace

// Returns the title line followed by one line per plan node. Node lines keep their leading blanks,
// because ParsePlanLines reads the nesting from them; joined detail rows are trimmed.
QStringList BuildPlanLines(const QString &sql, const QStringList &rows)
{
    QString word = firstWord(sql);
    if (word.toUpper() == QStringLiteral("CREATE"))
        word = QStringLiteral("CREATE TABLE AS");
    QStringList lines{word + QStringLiteral(" STATEMENT")};
    // Starts at the title and moves to each new node. A detail row therefore lands on the node
    // printed just above it.
    int target = 0;   // the line that detail rows are joined to
    for (int r = 0; r < rows.size(); ++r) {
        const QString &row = rows.at(r);
        const QString trimmed = row.trimmed();
        // a node starts with the arrow; a JSON operator inside a condition
        // ("data->>'k'") is no node
        if (r == 0 || trimmed.startsWith(QStringLiteral("->")) || isSubPlanLabel(trimmed)) {
            lines << row;
            target = lines.size() - 1;
        } else if (indentOf(row) == 0) {
            // a summary of the whole statement
            lines[0] += QLatin1Char(' ') + trimmed;
            // Indented rows below a summary belong to it: after "Planning:" the row "  Buffers:
            // shared hit=5" also goes to the title, not to the last node.
            target = 0;
        } else {
            lines[target] += QLatin1Char(' ') + trimmed;
        }
    }
    return lines;
}

// Expects the title as the first line, which gets level 0, and the root node as the second, which
// gets level 1. Deeper levels follow from comparing indentation, not from dividing it by a fixed
// step, as the step differs between the root's children and those further down.
TTreInf ParsePlanLines(const QStringList &lines)
{
    static const QRegularExpression costRe(
        QStringLiteral("\\(cost=(\\S+) rows=(\\S+) width=(\\S+)\\)"));
    // The time part is optional because EXPLAIN can report actual rows without timing; the time
    // then stays empty while rows and loops are still filled.
    static const QRegularExpression actualRe(
        QStringLiteral("\\(actual (?:time=(\\S+) )?rows=(\\S+) loops=(\\S+)\\)"));
    TTreInf out;
    // open ancestors: the column where each stands and its level
    QVector<QPair<int, int>> stack;
    bool rootSeen = false;
    for (const QString &line : lines) {
        TTreDtlInf d;
        const QString trimmed = line.trimmed();
        if (out.isEmpty()) {
            d.intLv = 0;
            d.strOperation = trimmed;
            out << d;
            continue;
        }
        int column = -1;
        if (!rootSeen) {
            d.intLv = 1;
            rootSeen = true;
        } else {
            // Nodes at the same column or further right are finished and leave the stack; what
            // remains on top is the parent. With children at columns 2, 8 and 2 again, the levels
            // are 2, 3 and 2: the last one removes both 8 and 2 and hangs below the root.
            column = indentOf(line);
            while (!stack.isEmpty() && stack.last().first >= column)
                stack.removeLast();
            d.intLv = stack.isEmpty() ? 2 : stack.last().second + 1;
        }
        // The root is pushed with column -1, which is less than any indentation, so it is never
        // removed and later nodes always find a parent.
        stack << qMakePair(column, d.intLv);

        QString text = trimmed;
        if (text.startsWith(QStringLiteral("->")))
            text = text.mid(2).trimmed();
        const QRegularExpressionMatch cost = costRe.match(text);
        // The cost group is cut out of the text since it has columns of its own, and details
        // joined behind it are kept: "Seq Scan on t  (cost=0.00..35.50 rows=10 width=4) Filter: (a
        // > 1)" becomes "Seq Scan on t Filter: (a > 1)".
        if (cost.hasMatch()) {
            d.strCost = cost.captured(1);
            d.strRows = cost.captured(2);
            d.strWidth = cost.captured(3);
            text = (text.left(cost.capturedStart()).trimmed() + QLatin1Char(' ') + text.mid(cost.capturedEnd()).trimmed())
                       .trimmed();
        }
        // Unlike the cost group, the actual figures stay in the operation text as well, since the
        // tree gives them no column.
        const QRegularExpressionMatch actual = actualRe.match(text);
        if (actual.hasMatch()) {
            d.strActualTime = actual.captured(1);
            d.strActualRows = actual.captured(2);
            d.strLoops = actual.captured(3);
        }
        d.strOperation = text;
        out << d;
    }
    return out;
}

TfraExplan::TfraExplan(QWidget *AOwner) : QWidget(AOwner), qryPlan(new pg::Query), qryData(new pg::Query)
{
    setObjectName(QStringLiteral("fraExplan"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    tolLeft = new QToolBar(this);
    tolLeft->setObjectName(QStringLiteral("tolLeft"));
    tolLeft->setOrientation(Qt::Vertical);
    tolLeft->setFixedWidth(28);
    auto button = [this](const char *name, const QString &hint, int image) {
        auto *b = new QToolButton(tolLeft);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setText(hint);
        qxui::setImage(b, image);
        tolLeft->addWidget(b);
        return b;
    };
    btnPlan = button("btnPlan", QStringLiteral("実行計画を表示する"), 89);
    btnPlan->setCheckable(true);
    // Checked before the signal is connected below, so building the frame does not run
    // btnPlanClick.
    btnPlan->setChecked(true);
    btnExcel = button("btnExcel", QString::fromUtf8(qxwords::ResultToExcel), 44);
    btnCopy = button("btnCopy", QStringLiteral("結果をクリップボードにコピーする"), 21);
    h->addWidget(tolLeft);

    pnlBody = new QWidget(this);
    pnlBody->setObjectName(QStringLiteral("pnlBody"));
    auto *bv = new QVBoxLayout(pnlBody);
    bv->setContentsMargins(0, 0, 0, 0);
    pnlPlan = new QWidget(pnlBody);
    pnlPlan->setObjectName(QStringLiteral("pnlPlan"));
    auto *pv = new QVBoxLayout(pnlPlan);
    pv->setContentsMargins(0, 0, 0, 0);
    lstPlan = new TqxTreeView(pnlPlan);
    lstPlan->setObjectName(QStringLiteral("lstPlan"));
    lstPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPlan->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstPlan->setFrameShape(QFrame::NoFrame);
    lstPlan->setIndentation(19);
    SetSections({{QString::fromUtf8(qxwords::Operation), 180, Qt::AlignLeft},
                 {QStringLiteral("COST"), 80, Qt::AlignRight},
                 {QStringLiteral("BYTE"), 80, Qt::AlignRight},
                 {QStringLiteral("WIDTH"), 80, Qt::AlignRight}});
    pv->addWidget(lstPlan);
    bv->addWidget(pnlPlan);
    h->addWidget(pnlBody, 1);

    // Each handler runs inside qxui::guarded, so that an exception such as the one ShowPlan throws
    // does not travel through Qt's signal delivery.
    connect(btnPlan, &QToolButton::toggled, this, [this] { qxui::guarded([this] { btnPlanClick(); }); });
    connect(btnCopy, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnCopyClick(); }); });
    connect(btnExcel, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnExcelClick(); }); });
}

TfraExplan::~TfraExplan() = default;

void TfraExplan::SetConnection(pg::Connection *connection)
{
    qryPlan->setConnection(connection);
    qryData->setConnection(connection);
}

// The number of sections also decides how many cells PlanCells returns for a node. The header
// pointer is fetched again each time so that hedPlan matches the tree's present header.
void TfraExplan::SetSections(const QList<TqxHeaderSection> &sections)
{
    lstPlan->setHeaderSections(sections);
    hedPlan = lstPlan->header();
    hedPlan->setObjectName(QStringLiteral("hedPlan"));
}

void TfraExplan::SetSQL(const QString &Value)
{
    qryData->close();
    qryData->setSQL(QString());
    // Set before the text, so that it already holds when the statement is assigned; for a CREATE
    // statement parameter creation is off.
    qryData->setParamCreation(Value.left(6).toUpper() != QStringLiteral("CREATE"));
    qryData->setSQL(Value);
    FSQL = SqlTextLines(Value).join(QLatin1Char('\n'));
}

void TfraExplan::ShowData()
{
    if (btnPlan->isChecked())
        ShowPlan();
}

// Errors leave by exception. The statement count is checked before the tree is cleared, so a
// refused text leaves the previous plan on display, whereas a failure in open() leaves the tree
// empty.
void TfraExplan::ShowPlan()
{
    // values the caller bound on qryPlan go with the EXPLAIN of the same
    // statement, by name
    QVector<pg::Param> bound;
    // Copied out first because the SQL text, and with it the parameter list, is replaced further
    // down.
    for (int i = 0; i < qryPlan->paramCount(); ++i)
        bound << qryPlan->param(i);
    // Closes the query on every way out, including the exceptions thrown below.
    struct Close {
        pg::Query &q;
        ~Close() { q.close(); }
    } close{*qryPlan};
    qryPlan->close();
    // the statement goes out with LF line ends, as the user wrote it
    const QString statement = FSQL;
    // EXPLAIN takes one statement: a text of several is not explained at
    // all rather than partly run inside the EXPLAIN.
    const pg::Connection *conn = qryPlan->connection();
    // Whether a backslash escapes a quote depends on this setting, and that decides if a ";" lies
    // inside a string or ends a statement. Without a connection the standard rule is assumed.
    const int statements =
        int(pg::splitSqlStatements(statement, !conn || conn->standardConformingStrings()).size());
    if (statements > 1)
        throw qxui::Error(QStringLiteral("実行計画を表示できるのは 1 つの文だけです。この SQL には %1 個の文があるため、"
                                         "何も実行せず、実行計画も表示しません。\r\n"
                                         "文を「;」だけの行で区切り、1 つの文だけで実行計画を表示してください。")
                              .arg(statements));
    qryPlan->setParamCreation(statement.trimmed().left(6).toUpper() != QStringLiteral("CREATE"));
    qryPlan->setSingleStatement(true);
    qryPlan->setSQL(ddl::explainSQL(ddl::Explain::Text, statement));
    for (const pg::Param &p : bound)
        for (int i = 0; i < qryPlan->paramCount(); ++i)
            if (qryPlan->param(i).name.compare(p.name, Qt::CaseInsensitive) == 0) {
                // The type goes along with the value, and the inner loop does not stop at a match,
                // so every parameter of that name is filled.
                qryPlan->param(i).value = p.value;
                qryPlan->param(i).typeOid = p.typeOid;
            }
    lstPlan->setUpdatesEnabled(false);
    lstPlan->clear();
    FLines.clear();
    // Turns repainting back on even when open() throws; otherwise the tree would stay frozen.
    struct Update {
        QWidget *w;
        ~Update() { w->setUpdatesEnabled(true); }
    } update{lstPlan};
    qryPlan->open();
    QStringList rows;
    for (qryPlan->first(); !qryPlan->eof(); qryPlan->next())
        rows << qryPlan->fields(0).asString();
    fillTree(ParsePlanLines(BuildPlanLines(FSQL, rows)));
}

// Shows rows of an EXPLAIN that ran elsewhere. Nothing is sent to the server; sql only supplies
// the first word for the title.
void TfraExplan::ShowPlanRows(const QString &sql, const QStringList &rows)
{
    lstPlan->setUpdatesEnabled(false);
    lstPlan->clear();
    fillTree(ParsePlanLines(BuildPlanLines(sql, rows)));
    lstPlan->setUpdatesEnabled(true);
}

void TfraExplan::fillTree(const TTreInf &records)
{
    // The records are kept beside the tree because they also hold the actual time, rows and loops
    // as separate fields.
    FLines = records;
    lstPlan->clear();
    QVector<TqxTreeNode *> path;   // path[k]: the last node of level k
    for (const TTreDtlInf &d : records) {
        TqxTreeNode *node = nullptr;
        if (d.intLv < 1 || path.isEmpty()) {
            node = new TqxTreeNode(lstPlan, d.strOperation);
            path = {node};
        } else {
            // The parent is the last node one level up, limited to the deepest one open, so a
            // skipped level cannot index past the end. For levels 0, 1, 2, 3, 2 the last node
            // finds four open entries, takes entry 1 as parent, and the path is cut to two before
            // it is added.
            const int parentLevel = std::min<int>(d.intLv - 1, path.size() - 1);
            node = new TqxTreeNode(path.at(parentLevel), d.strOperation);
            path.resize(parentLevel + 1);
            path << node;
        }
        node->setSubItems({d.strCost, d.strRows, d.strWidth});
        // a sequential scan reads the whole table: the reader's first suspect
        if (d.strOperation.contains(QStringLiteral("Seq Scan")))
            node->setForeground(0, Qt::red);
    }
    // the whole plan open from its first node down
    lstPlan->expandAll();
}

// Only shows or hides the plan and switches the two exports with it. The statement is not
// explained here; ShowData does that when the button is down.
void TfraExplan::btnPlanClick()
{
    const bool on = btnPlan->isChecked();
    pnlPlan->setVisible(on);
    btnExcel->setEnabled(on);
    btnCopy->setEnabled(on);
}

// Lists each parent before its children, top to bottom as in the fully opened tree, with level 0
// for the title. The pointers belong to the tree and hold only until it is next cleared.
QList<QPair<const TqxTreeNode *, int>> TfraExplan::nodesInOrder() const
{
    QList<QPair<const TqxTreeNode *, int>> out;
    std::function<void(const TqxTreeNode *, int)> walk = [&](const TqxTreeNode *n, int level) {
        out << qMakePair(n, level);
        for (int i = 0; i < n->Count(); ++i)
            walk(n->Child(i), level + 1);
    };
    for (int i = 0; i < lstPlan->topLevelItemCount(); ++i)
        walk(lstPlan->Node(i), 0);
    return out;
}

// Draws the nesting in plain text with two blanks per level: a node at level 2 gets four blanks,
// then the mark, then its text. The title has no parent and so no mark.
QString TfraExplan::nodeLine(const TqxTreeNode *node, int level) const
{
    QString text = toolui::OneLine(node->Text());
    if (node->Parent())
        text.prepend(QStringLiteral("┗"));
    return QString(level * 2, QLatin1Char(' ')) + text;
}

QStringList TfraExplan::PlanCells(const TqxTreeNode *node, int level) const
{
    QStringList cells{nodeLine(node, level)};
    const int sections = int(lstPlan->HeaderSections().size());
    // Section 0 is the operation, so section s reads sub-item s - 1. A section without a sub-item
    // gives an empty cell, which keeps all rows equally wide.
    for (int s = 1; s < sections; ++s)
        cells << toolui::OneLine(node->SubItems().value(s - 1));
    return cells;
}

void TfraExplan::btnCopyClick()
{
    const auto nodes = nodesInOrder();
    CopyRowsToClipboard(
        int(nodes.size()), [&](int k) { return PlanCells(nodes.at(k).first, nodes.at(k).second); },
        [] {
            // The frame may be used without a main window, in which case there is no message to
            // reset.
            if (frmMain)
                frmMain->SetDefMessage();
        });
}

void TfraExplan::btnExcelClick()
{
    const QString path = toolui::AskExcelPath(QStringLiteral("EXECUTEPLAN"), this);
    // An empty path means no file was chosen, and nothing is written or remembered.
    if (path.isEmpty())
        return;
    {
        // The inner block ends before the message box, so the wait cursor and the status are
        // restored by the time the user has to answer.
        qxui::WaitCursor wait;
        toolui::RestoreStatus restore;
        QStringList headers;
        for (const TqxHeaderSection &s : lstPlan->HeaderSections())
            headers << toolui::OneLine(s.Text);
        const auto nodes = nodesInOrder();
        xlsout::WriteRows(
            path, headers, int(nodes.size()), [&](int k) { return PlanCells(nodes.at(k).first, nodes.at(k).second); },
            false, [](xlsx::Worksheet &sheet) {
                sheet.setColumnWidth(1, 50);
                sheet.setColumnWidth(2, 50);
            });
    }
    ShowMsg(QString::fromUtf8(qxwords::WroteFile), MB_ICONINFORMATION);
    // Reached only if writing did not throw, so a failed export leaves the remembered folder
    // unchanged.
    qxOption.ExcelDir = QFileInfo(path).absolutePath() + QLatin1Char('/');
}
