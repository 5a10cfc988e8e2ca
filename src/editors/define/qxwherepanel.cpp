/*
 * Builds the data page of a definition window: a panel for conditions, sort order and column
 * choice, placed above a frame that shows the selected rows. BuildDataPage ties the panel to its
 * window through callbacks, so the run button or Enter ends in the form's Reload. ShowDataPage
 * loads the rows: it goes through ShowData to GetDataSQL, which reads the controls, and the frame
 * then runs the statement. The clipboard button takes the same GetDataSQL path. Conditions live in
 * the grid's cells alone, and a row counts only once SetColumns has given it a column name.
 */
#include "editors/define/qxwherepanel.h"

#include "editors/define/qxdefine.h"
#include "data/fieldlist/ffldlist.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qximages.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/editor/qxsub_reserve.h"
#include "core/sql/qxsub_text.h"
#include "ddl/data.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Type names whose condition values SetColumns may quote. The lookup is an exact string match, so
// "varchar" is found while "varchar(20)" or "VARCHAR" is not; callers have to pass the name
// without a length and in this spelling.
const QStringList &charTypes()
{
    static const QStringList t = {
        QStringLiteral("character"), QStringLiteral("char"), QStringLiteral("character varying"),
        QStringLiteral("varchar"), QStringLiteral("character[]"), QStringLiteral("char[]"),
        QStringLiteral("character varying[]"), QStringLiteral("varchar[]"), QStringLiteral("national character"),
        QStringLiteral("national character[]"), QStringLiteral("national character varying"),
        QStringLiteral("national character varying[]")};
    return t;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &hint, int image, bool checkable = false)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    qxui::setImage(b, image);
    return b;
}

// Turns Enter on the main block or the keypad into a call of fn for the widgets it is installed
// on. Other keys, and Enter while fn is empty, go on to the widget as usual.
class EnterFilter : public QObject
{
public:
    std::function<void()> fn;
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && fn) {
                // fn can end in qxui::Abort, and Qt does not support exceptions leaving an event
                // handler, hence the guard. Returning true swallows the key, so one press runs the
                // query once even though the filter sits on both the combo box and its line edit.
                qxui::guarded(fn);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

TqxWherePanel::TqxWherePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlWhere"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *tolField = new QWidget(this);
    tolField->setObjectName(QStringLiteral("tolField"));
    auto *tl = new QVBoxLayout(tolField);
    tl->setContentsMargins(0, 0, 0, 0);
    btnExec = toolButton(tolField, "btnExec", QStringLiteral("データを表示"), 28);
    btnField = toolButton(tolField, "btnField", QStringLiteral("表示項目の指定"), 12);
    btnWhere = toolButton(tolField, "btnWhere", QStringLiteral("抽出条件・ソート順設定"), 96, true);
    btnGrdWhereClear = toolButton(tolField, "btnGrdWhereClear", QStringLiteral("抽出条件・ソート順設定クリア"), 117);
    btnExecSQL = toolButton(tolField, "btnExecSQL", QStringLiteral("指定した条件のSELECT文をクリップボードに出力"), 10);
    for (QToolButton *b : {btnExec, btnField, btnWhere, btnGrdWhereClear, btnExecSQL})
        tl->addWidget(b);
    tl->addStretch(1);
    outer->addWidget(tolField);

    auto *right = new QVBoxLayout;
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral(" 条件"), this));
    cmbWhere = new TqxComboBox(this);
    cmbWhere->setObjectName(QStringLiteral("cmbWhere"));
    cmbWhere->setEditable(true);
    cmbWhere->setMaxVisibleItems(20);
    // Without NoInsert the combo box would add typed text to its list by itself on Enter; the list
    // is the condition history, which SetObject and GetDataSQL manage.
    cmbWhere->setInsertPolicy(QComboBox::NoInsert);
    line->addWidget(cmbWhere, 1);
    lblRecord = new QLabel(QStringLiteral("表示件数"), this);
    line->addWidget(lblRecord);
    txtRecord = new TqxNumEdit(this);
    txtRecord->setObjectName(QStringLiteral("txtRecord"));
    // Nine digits at most, so the largest count that can be typed is 999999999.
    txtRecord->setMaxLength(9);
    txtRecord->setMaximumWidth(90);
    line->addWidget(txtRecord);
    right->addLayout(line);

    grdWhere = new TqxStringGrid(this);
    grdWhere->setObjectName(QStringLiteral("grdWhere"));
    grdWhere->setColCount(7);
    // One heading row and one blank row, the smallest grid SetColumns also keeps.
    grdWhere->setRowCount(2);
    grdWhere->setFixedRows(1);
    grdWhere->setFixedCols(1);
    grdWhere->setGridMode(geAccess);
    // the value and sort cells are typed into (click, double click, F2 or
    // a typed key); the column names stand in the fixed column
    grdWhere->setOptions(grdWhere->Options() | goEditing);
    grdWhere->setHeader({QString::fromUtf8(qxwords::ColumnName), QStringLiteral("＝(一致)"), QStringLiteral("＜＞(不一致)"),
                         QStringLiteral("≦(下限値)"), QStringLiteral("≧(上限値)"), QStringLiteral("LIKE(部分一致)"),
                         QString::fromUtf8(qxwords::SortOrder)});
    grdWhere->setColWidths(0, 200);
    for (int c = 1; c <= 5; ++c)
        grdWhere->setColWidths(c, 120);
    grdWhere->setColWidths(6, 80);
    right->addWidget(grdWhere, 1);
    outer->addLayout(right, 1);

    connect(btnExec, &QToolButton::clicked, this, [this] {
        if (OnExec)
            qxui::guarded(OnExec);
    });
    connect(btnField, &QToolButton::clicked, this, [this] {
        if (OnField)
            qxui::guarded(OnField);
    });
    connect(btnWhere, &QToolButton::toggled, this, [this](bool on) { SetGridShown(on); });
    connect(btnGrdWhereClear, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnGrdWhereClearClick(); }); });
    connect(btnExecSQL, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnExecSQLClick(); }); });
    auto *enter = new EnterFilter(this);
    enter->fn = [this] {
        if (OnExec)
            OnExec();
    };
    cmbWhere->installEventFilter(enter);
    if (cmbWhere->lineEdit())
        cmbWhere->lineEdit()->installEventFilter(enter);
    txtRecord->installEventFilter(enter);

    btnWhere->setChecked(qxOption.ShowWhereGrid);
    // Called directly because toggled fires only on a change: with the option off the button is
    // already unchecked, setChecked does nothing, and the grid would stay visible.
    SetGridShown(qxOption.ShowWhereGrid);
}

void TqxWherePanel::SetGridShown(bool on)
{
    // Lets callers other than the button use this method. setChecked emits toggled, which enters
    // here once more with the same value; the comparison then fails and the recursion ends.
    if (btnWhere->isChecked() != on)
        btnWhere->setChecked(on);
    grdWhere->setVisible(on);
    btnGrdWhereClear->setVisible(on);
    btnExecSQL->setVisible(on);
}

// Points the panel at another object and swaps in that object's condition history. Grid cells are
// left alone; they change through SetColumns.
void TqxWherePanel::SetObject(const QString &Schema, const QString &ObjectName)
{
    FSchema = Schema;
    FObjectName = ObjectName;
    QStringList history;
    try {
        LoadWhereList(Schema, ObjectName, history);
    } catch (...) {
        // an unreadable history file only costs the history
    }
    // clear() also empties the edit line, so the condition being typed is saved first and put back
    // after the new history is in.
    const QString typed = cmbWhere->currentText();
    cmbWhere->clear();
    cmbWhere->addItems(history);
    cmbWhere->setCurrentText(typed);
}

// Catches up with a window whose object has changed since the last SetObject, for example a new
// object whose name was still being typed. The history is read again only when schema or name
// differs.
void TqxWherePanel::followObject()
{
    if (!OnObject)
        return;
    const QPair<QString, QString> now = OnObject();
    if (now.first != FSchema || now.second != FObjectName)
        SetObject(now.first, now.second);
}

// Names in grid order, blank rows included: with no columns set the grid still has its one blank
// row, and the result is a list with one empty string.
QStringList TqxWherePanel::ColumnNames() const
{
    QStringList out;
    for (int r = 1; r < grdWhere->RowCount(); ++r)
        out << grdWhere->Cells(0, r);
    return out;
}

// Rebuilds the rows for a new column list and carries the entries over by name, so they follow a
// column that moved and vanish with one that was dropped. Types runs parallel to Names; where it
// is shorter, the missing type is empty and that column is not quoted.
void TqxWherePanel::SetColumns(const QStringList &Names, const QStringList &Types)
{
    // what the user typed, by column name (the first row of a name wins)
    QMap<QString, QStringList> kept;
    for (int r = 1; r < grdWhere->RowCount(); ++r) {
        const QString n = grdWhere->Cells(0, r);
        if (n.isEmpty() || kept.contains(n))
            continue;
        QStringList cells;
        for (int c = 1; c <= 6; ++c)
            cells << grdWhere->Cells(c, r);
        kept.insert(n, cells);
    }
    grdWhere->Clear();
    // At least two rows, so an empty column list still leaves a blank row below the heading.
    grdWhere->setRowCount(qMax(2, int(Names.size()) + 1));
    for (int i = 0; i < Names.size(); ++i) {
        const int r = i + 1;
        grdWhere->setCells(0, r, Names.at(i));
        // Index 0 to 3 are the equal, not-equal and two range values, 4 is LIKE and 5 the sort
        // order, each one less than its grid column. A column not seen before starts with six
        // empty cells.
        QStringList cells = kept.value(Names.at(i), QStringList(6, QString()));
        if (qxOption.WhereAutoQuote && charTypes().contains(Types.value(i))) {
            // A value that already begins with a quote is taken as a finished literal and not
            // quoted again. The sort cell is outside both quoting steps.
            for (int c = 0; c < 4; ++c)
                if (!cells[c].isEmpty() && !cells[c].startsWith(QLatin1Char('\'')))
                    cells[c] = QuoteLiteral(cells[c]);
            QString &like = cells[4];
            if (!like.isEmpty() && !like.startsWith(QLatin1Char('\''))) {
                // A LIKE value without wildcards becomes a contains search: abc turns into the
                // literal of %abc%, while ab% keeps its own pattern and is only quoted.
                if (!like.contains(QLatin1Char('%')) && !like.contains(QLatin1Char('_')))
                    like = QuoteLiteral(QLatin1Char('%') + like + QLatin1Char('%'));
                else
                    like = QuoteLiteral(like);
            }
        }
        for (int c = 0; c < 6; ++c)
            grdWhere->setCells(c + 1, r, cells.at(c));
    }
}

// Builds the SELECT from what the panel holds, and changes the panel on the way: the condition
// joins the history and the sort cells are renumbered. A bad record count or sort cell shows a
// message, takes the focus and leaves by qxui::Abort, before either change is made.
QString TqxWherePanel::GetDataSQL(const QStringList &ShowFields)
{
    // Must come first: both the statement and the history file are made for FSchema and
    // FObjectName.
    followObject();
    // A blank count is accepted. Text that is no number converts to 0 and is refused together with
    // zero and negatives.
    if (!txtRecord->text().trimmed().isEmpty() && txtRecord->text().trimmed().toLongLong() <= 0) {
        ShowMsg(QStringLiteral("表示件数には1以上の整数を入力して下さい。"), MB_ICONWARNING);
        txtRecord->setFocus();
        qxui::Abort();
    }
    // a cell still being typed into counts as typed (the tool buttons take
    // no focus from it)
    if (grdWhere->EditorMode())
        grdWhere->InplaceEditor()->InputComplite();
    // read the sort cells first, so a refused one leaves the history alone
    struct SortKey {
        int key;
        bool desc;
        int row;
    };
    QVector<SortKey> keys;
    // Accepts a number, a direction or both, in either case: "2", "desc", "2 DESC" and "2desc" all
    // match.
    static const QRegularExpression sortCell(QStringLiteral("^(\\d*)\\s*(ASC|DESC)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const int rows = grdWhere->RowCount();
    for (int r = 1; r < rows; ++r) {
        const QString cell = grdWhere->Cells(6, r).trimmed();
        if (cell.isEmpty() || grdWhere->Cells(0, r).isEmpty())
            continue;
        const QRegularExpressionMatch m = sortCell.match(cell);
        // The nine-digit limit keeps the number within an int, since toInt would return 0 for one
        // too large and move that column to the front.
        if (!m.hasMatch() || m.captured(1).size() > 9) {
            ShowMsg(QStringLiteral("ソート順序には順番の数値と ASC または DESC だけを指定して下さい。"), MB_ICONWARNING);
            grdWhere->setFocus();
            grdWhere->setCurrentCell(6, r);
            qxui::Abort();
        }
        // A direction without a number gets key 0 and so sorts ahead of columns numbered from 1.
        keys.push_back({m.captured(1).toInt(), m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0, r});
    }

    QVector<ddl::ColumnFilter> filters;
    for (int r = 1; r < rows; ++r) {
        ddl::ColumnFilter f;
        f.column = grdWhere->Cells(0, r);
        if (f.column.isEmpty())
            continue;
        // Values are taken untrimmed, so a cell holding only a space still counts as a condition.
        f.eq = grdWhere->Cells(1, r);
        f.ne = grdWhere->Cells(2, r);
        f.from = grdWhere->Cells(3, r);
        f.to = grdWhere->Cells(4, r);
        f.like = grdWhere->Cells(5, r);
        if (f.eq.isEmpty() && f.ne.isEmpty() && f.from.isEmpty() && f.to.isEmpty() && f.like.isEmpty())
            continue;
        filters.push_back(f);
    }
    const QString free = cmbWhere->currentText();
    if (!free.trimmed().isEmpty()) {
        // The condition moves to the front instead of appearing twice; the comparison is exact, so
        // a difference in case or spacing makes a separate entry. The oldest entries beyond 20
        // drop out.
        QStringList history;
        for (int i = 0; i < cmbWhere->count(); ++i)
            if (cmbWhere->itemText(i) != free)
                history << cmbWhere->itemText(i);
        history.prepend(free);
        while (history.size() > 20)
            history.removeLast();
        cmbWhere->clear();
        cmbWhere->addItems(history);
        // Puts the condition back in the edit line, which clear() emptied.
        cmbWhere->setCurrentIndex(0);
        try {
            SaveWhereList(FSchema, FObjectName, history);
        } catch (...) {
            // the condition runs even when its history cannot be kept
        }
    }
    // The keys were already collected with their row numbers, so the cells can be wiped and
    // written anew in normal form.
    for (int r = 1; r < rows; ++r)
        grdWhere->setCells(6, r, QString());
    QVector<ddl::SortColumn> order;
    if (!keys.isEmpty()) {
        // Stable, so columns with equal numbers keep their grid order. With cells "10", "DESC" and
        // "2" from top to bottom the keys are 10, 0 and 2; the second row comes first, and the
        // cells become "3", "1 DESC" and "2".
        std::stable_sort(keys.begin(), keys.end(), [](const SortKey &a, const SortKey &b) { return a.key < b.key; });
        for (int i = 0; i < keys.size(); ++i) {
            const SortKey &k = keys.at(i);
            order.push_back({grdWhere->Cells(0, k.row), k.desc});
            grdWhere->setCells(6, k.row, QString::number(i + 1) + (k.desc ? QStringLiteral(" DESC") : QString()));
        }
    }
    const QString sql = ddl::filteredSelectSQL(ShowFields, FSchema, FObjectName, filters, free, order, qxNameCase());
    return sql;
}

void TqxWherePanel::btnGrdWhereClearClick()
{
    if (ShowMsg(QStringLiteral("抽出条件・ソート順をクリアしますか？"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // Starts at row 1 and column 1 to spare the headings and column names. The free condition and
    // the record count are not touched.
    for (int r = 1; r < grdWhere->RowCount(); ++r)
        for (int c = 1; c <= 6; ++c)
            grdWhere->setCells(c, r, QString());
}

void TqxWherePanel::btnExecSQLClick()
{
    // Same checks and side effects as running the query; a refused entry aborts here, before the
    // clipboard is overwritten.
    const QString sql = GetDataSQL(OnShowFields ? OnShowFields() : QStringList());
    QApplication::clipboard()->setText(sql);
    ShowMsg(QStringLiteral("指定した条件のSELECT文を、") + QStringLiteral("\r\n") + QString::fromUtf8(qxwords::WroteClipboard),
            MB_ICONINFORMATION);
}

// Hands the frame its table, statement and connection before Prepare and Open. An empty statement
// opens nothing, and a null Connection skips SetConnection.
void TqxWherePanel::ShowData(TfraData *Frame, pg::Connection *Connection, const QString &Schema,
                             const QString &ObjectName, const QStringList &FieldList)
{
    Frame->SetTableName(Schema, ObjectName);
    const QString sql = GetDataSQL(FieldList);
    Frame->SetSQL(sql);
    if (!sql.isEmpty()) {
        if (Connection)
            Frame->SetConnection(Connection);
        Frame->Prepare();
        Frame->Open();
    }
    grdWhere->setCurrentCell(1, 1);
}

// Form and ShowFields are captured as pointers and must outlive the page. ShowFields is read at
// each use, so a later change of the column choice takes effect without rewiring.
TDataPage BuildDataPage(TqxDefineForm *Form, int Index, QStringList *ShowFields, std::function<void()> ShowData)
{
    TDataPage page;
    page.Tab = new QWidget;
    page.Tab->setObjectName(QStringLiteral("tabData"));
    auto *l = new QVBoxLayout(page.Tab);
    auto *split = new QSplitter(Qt::Vertical, page.Tab);
    split->setObjectName(QStringLiteral("splWhere"));
    page.Where = new TqxWherePanel(split);
    page.Data = new TfraData(split);
    page.Data->setObjectName(QStringLiteral("fraData"));
    l->addWidget(split);
    Form->pagObject->insertTab(Index, page.Tab, QString::fromUtf8(qxwords::Data));
    // the rows' own rule (the result frame's) decides what may be written there
    Form->AddViewingPage(page.Tab);
    page.Where->OnExec = [Form] { Form->Reload(Form); };
    page.Where->OnObject = [Form] { return qMakePair(Form->Schema(), Form->ObjectName()); };
    page.Where->OnShowFields = [ShowFields] { return *ShowFields; };
    // the column picker chooses and orders the columns the data page shows
    page.Where->OnField = [Form, ShowFields, ShowData] {
        // A new object has no columns in the catalog to choose from, and the picker needs the
        // owner form as its session.
        if (Form->IsNew() || !Form->OwnerForm())
            return;
        if (TfrmFieldList::ShowWindow(Form->OwnerForm(), Form->Schema(), Form->ObjectName(), *ShowFields))
            ShowData();
    };
    return page;
}

void ShowDataPage(TqxDefineForm *Form, const TDataPage &Page, const QStringList &ShowFields)
{
    if (Form->IsNew())
        return;
    // The page shows rows, not definition entries, so the window counts as unmodified before they
    // are loaded.
    Form->SetModified(false);
    Page.Where->ShowData(Page.Data, Form->OwnerForm() ? &Form->OwnerForm()->dbsMain : nullptr, Form->Schema(),
                         Form->ObjectName(), ShowFields);
}

// Drops chosen columns that the object no longer has, keeping the chosen order: c, a, x against a,
// b, c gives c, a. Columns not chosen before, such as b, are not added, and the result may be
// empty.
QStringList KeptFields(const QStringList &ShowFields, const QStringList &Names)
{
    QStringList keep;
    for (const QString &f : ShowFields)
        if (Names.contains(f))
            keep << f;
    return keep;
}
