/*
 * Shows the result of one SQL statement in two interchangeable grids over a single model, and lets
 * the user edit, sort, copy and aggregate it. SetSQL stores the statement; Open finds a connection
 * through the parent windows, adds the sort and the row limit to the text and opens the model.
 * Close stores the column widths while the fields are still known. FGridType tells which grid is
 * visible, and record actions go to that one. Prepare closes the result and applies the state of
 * btnUpdate to the model and both grids, so showing rows again needs an Open after it.
 */
#include "data/frame/rdata.h"
#include "core/ui/qxfocusreturn.h"
#include "core/ui/qxrunrecord.h"

#include "data/frame/fmemo.h"
#include "ddl/userquery.h"
#include "data/grid/qxdbgrid_paste.h"

#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/forms/qxforms.h"
#include "shell/forms/qxpendingedit.h"
#include "platform/ui/qximages.h"
#include "core/options/qxsub_option.h"
#include "core/editor/qxsub_reserve.h"
#include "core/sql/qxsub_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolBar>

namespace {

// Kinds that EditCell opens in the memo. Unknown and Other are among them, so a value of a type
// without its own editor can still be edited as text.
bool isTextKind(pg::FieldKind k)
{
    return k == pg::FieldKind::String || k == pg::FieldKind::Json || k == pg::FieldKind::Xml
        || k == pg::FieldKind::Unknown || k == pg::FieldKind::Other;
}

bool isDateKind(pg::FieldKind k)
{
    return k == pg::FieldKind::Date || k == pg::FieldKind::DateTime;
}

} // namespace

namespace {

// Before the frame's window closes, its record being edited is written as
// leaving the record does (the text of an open cell editor included; an
// untouched new record is let go). When it cannot be written the failure
// is shown and the window stays, the record still in edit.
class FramePendingEdit : public QObject, public TPendingEdit
{
public:
    // The frame is the QObject parent and deletes this object, so the raw frame pointer does not
    // outlive its target and the constructor of TfraData need not keep a pointer to it.
    explicit FramePendingEdit(TfraData *frame) : QObject(frame), m_frame(frame) {}
    bool SettlePendingEdit() override
    {
        TqxGridModel *m = m_frame->Model();
        // A closed result or one in browse state has nothing to write, so the window may close at
        // once.
        if (!m_frame->Active() || m->State() == TDataSetState::dsBrowse)
            return true;
        TqxDBGridBase *grid = m_frame->GridType() ? static_cast<TqxDBGridBase *>(m_frame->grdData1)
                                                  : static_cast<TqxDBGridBase *>(m_frame->grdData2);
        // Asks the grid to go to the record it already stands on, which makes it settle the edit
        // as a move would. With no current record the negative number becomes row 0.
        grid->GoToRecord(std::max(0, grid->CurrentRecord()));
        // Success is read from the model's state afterwards: browse means the record was written.
        // An inserted record nobody typed into also counts as settled, since closing loses no
        // input.
        return m->State() == TDataSetState::dsBrowse || (m->State() == TDataSetState::dsInsert && !m->Modified());
    }

private:
    TfraData *m_frame;
};

} // namespace

// Builds the model first, then the two grids attached to it, then the actions and menus that work
// on them. The order matters at the end, where the first view is chosen and the actions are
// switched for a closed result.
TfraData::TfraData(QWidget *AOwner) : QFrame(AOwner)
{
    setObjectName(QStringLiteral("fraData"));
    m_query = std::make_unique<pg::Query>();
    m_model = new TqxGridModel(this);
    m_model->setQuery(m_query.get());
    new FramePendingEdit(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    scrButton = new QScrollArea(this);
    scrButton->setObjectName(QStringLiteral("scrButton"));
    scrButton->setFixedWidth(24 + 4);
    scrButton->setFrameShape(QFrame::NoFrame);
    scrButton->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrButton->setWidgetResizable(true);
    // The bar only scrolls its buttons (with the wheel or its scroll bar);
    // as a Tab stop it would take the focus and show none, and the keys
    // typed next would go nowhere.
    scrButton->setFocusPolicy(Qt::NoFocus);
    tolLeft = new QToolBar(scrButton);
    tolLeft->setObjectName(QStringLiteral("tolLeft"));
    tolLeft->setOrientation(Qt::Vertical);
    tolLeft->setIconSize(QSize(16, 16));
    scrButton->setWidget(tolLeft);
    layout->addWidget(scrButton);

    grdData1 = new TqxDBGridV(this);
    grdData1->setObjectName(QStringLiteral("grdData1"));
    grdData2 = new TqxDBGridH(this);
    grdData2->setObjectName(QStringLiteral("grdData2"));
    layout->addWidget(grdData1, 1);
    layout->addWidget(grdData2, 1);
    // Both grids start with the editing options on; Prepare later adds or clears those two bits to
    // match the edit button and leaves the others as set here.
    const TDBGridOptions opts = dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize
        | dgColLines | dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit | dgMultiSelect;
    grdData1->SetOptions(opts);
    grdData2->SetOptions(opts);
    // The data-grid settings of the options: font and the record column width.
    QFont font = grdData1->font();
    // An empty font name or a size of zero or less keeps the widget's own value. The TypeWriter
    // hint below steers Qt to a fixed-pitch font if the family is not installed.
    if (!qxOption.DataFontName.isEmpty())
        font.setFamily(qxOption.DataFontName);
    if (qxOption.DataFontSize > 0)
        font.setPointSize(qxOption.DataFontSize);
    font.setStyleHint(QFont::TypeWriter);
    grdData1->setFont(font);
    grdData2->setFont(font);
    grdData1->SetDataModel(m_model);
    grdData2->SetDataModel(m_model);
    grdData1->SetStripe(qxOption.AddStripe);
    grdData2->SetStripe(qxOption.AddStripe);
    // The option counts characters, measured by the width of an 'A': 20 characters at 8 pixels
    // give 160 pixels. The lower bound of 1 keeps a zero or negative setting from making the
    // columns vanish.
    grdData2->SetDefaultColWidth(std::max(1, qxOption.DataColWidthH)
                                 * QFontMetrics(font).horizontalAdvance(QLatin1Char('A')));

    // One date editor serves all date cells. It stays hidden until pickDate lays it over a cell
    // and notes that cell in m_dateRow and m_dateField.
    dtpInputDate = new QDateTimeEdit(this);
    dtpInputDate->setObjectName(QStringLiteral("dtpInputDate"));
    dtpInputDate->setCalendarPopup(true);
    dtpInputDate->hide();

    // Makes one toolbar action. The member pointer is captured by value because the connection
    // outlives this call, and the slot runs inside guarded because an exception must not leave a
    // Qt slot.
    auto tool = [this](const char *name, int image, const QString &hint, void (TfraData::*slot)()) {
        auto *a = tolLeft->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        qxui::setImage(a, image);
        connect(a, &QAction::triggered, this, [this, slot] { qxui::guarded([&] { (this->*slot)(); }); });
        return a;
    };
    btnUpdate = tool("btnUpdate", 88, QStringLiteral("結果を編集可能にする"), &TfraData::btnUpdateClick);
    btnUpdate->setCheckable(true);
    // setChecked emits toggled but not triggered, so taking the initial mode from the options does
    // not run btnUpdateClick.
    btnUpdate->setChecked(qxOption.UpdateMode);
    btnGridType = tool("btnGridType", 87, QStringLiteral("出力方向変更"), &TfraData::btnGridTypeClick);
    btnExcel = tool("btnExcel", 44, QString::fromUtf8(qxwords::ResultToExcel), &TfraData::btnExcelClick);
    btnCopy = tool("btnCopy", 21, QStringLiteral("結果をクリップボードに出力する"), &TfraData::btnCopyClick);
    btnIns = tool("btnIns", 39, QStringLiteral("レコードの挿入"), &TfraData::btnInsClick);
    btnDel = tool("btnDel", 40, QStringLiteral("レコードの削除"), &TfraData::btnDelClick);
    btnFirst = tool("btnFirst", 37, QStringLiteral("先頭のレコード"), &TfraData::btnFirstClick);
    btnPrev = tool("btnPrev", 35, QStringLiteral("前のレコード"), &TfraData::btnPrevClick);
    btnNext = tool("btnNext", 36, QStringLiteral("次のレコード"), &TfraData::btnNextClick);
    btnLast = tool("btnLast", 38, QStringLiteral("最後のレコード"), &TfraData::btnLastClick);

    popRecord = new QMenu(this);
    popRecord->setObjectName(QStringLiteral("popRecord"));
    mnuIns = popRecord->addAction(QStringLiteral("レコードの挿入(&I)"));
    mnuIns->setObjectName(QStringLiteral("mnuIns"));
    connect(mnuIns, &QAction::triggered, this, [this] { qxui::guarded([&] { btnInsClick(); }); });
    mnuCopy = popRecord->addAction(QStringLiteral("レコードのコピー(&C)"));
    mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    // Copies through the visible grid, unlike btnCopy, which builds the text of the whole result
    // in ResultCopyText.
    connect(mnuCopy, &QAction::triggered, this, [this] {
        qxui::guarded([&] {
            if (FGridType)
                grdData1->CopyToClipboard();
            else
                grdData2->CopyToClipboard();
        });
    });
    mnuPaste = popRecord->addAction(QStringLiteral("レコードの貼り付け(&V)"));
    mnuPaste->setObjectName(QStringLiteral("mnuPaste"));
    connect(mnuPaste, &QAction::triggered, this, [this] {
        qxui::guarded([&] {
            const QString text = QApplication::clipboard()->text();
            if (FGridType)
                grdData1->PasteRecords(text);
            else
                grdData2->PasteRecords(text);
        });
    });
    mnuDel = popRecord->addAction(QStringLiteral("レコードの削除(&D)"));
    mnuDel->setObjectName(QStringLiteral("mnuDel"));
    connect(mnuDel, &QAction::triggered, this, [this] { qxui::guarded([&] { btnDelClick(); }); });

    popColumn = new QMenu(this);
    popColumn->setObjectName(QStringLiteral("popColumn"));
    mnuSort = popColumn->addAction(QStringLiteral("並び替え(&S)"));
    mnuSort->setObjectName(QStringLiteral("mnuSort"));
    connect(mnuSort, &QAction::triggered, this, [this] {
        // The header menu stores a field number counted from 0, while SortByColumn takes positions
        // from 1: the third field is stored as 2 and sorted as 3.
        qxui::guarded([&] { SortByColumn((FGridType ? SelectedColumn : SelectedRow) + 1); });
    });
    auto *group = popColumn->addMenu(QStringLiteral("集計情報を表示(&T)"));
    mnugroup = group->menuAction();
    mnugroup->setObjectName(QStringLiteral("mnugroup"));
    // The function name serves twice in ShowAggregate: it goes into the statement and it is the
    // key of the message's caption.
    auto agg = [this, group](const char *name, const QString &caption, const QString &func) {
        auto *a = group->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, func] { qxui::guarded([&] { ShowAggregate(func); }); });
        return a;
    };
    mnuCount = agg("mnuCount", QStringLiteral("件数(&C)"), QStringLiteral("COUNT"));
    mnuSum = agg("mnuSum", QStringLiteral("合計(&S)"), QStringLiteral("SUM"));
    mnuAverage = agg("mnuAverage", QStringLiteral("平均(&A)"), QStringLiteral("AVG"));
    mnuMax = agg("mnuMax", QStringLiteral("最大(&M)"), QStringLiteral("MAX"));
    mnuMin = agg("mnuMin", QStringLiteral("最小(&N)"), QStringLiteral("MIN"));

    // Pop-up menus: the record menu over the indicator, the column menu over
    // the titles.
    auto menuOn = [this](QWidget *w, bool record, bool vertical) {
        // `record` picks the menu to open, and `vertical` tells which grid the header belongs to,
        // so which of SelectedColumn and SelectedRow receives the clicked field.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w, record, vertical](const QPoint &pos) {
            // An owner that hides the edit button handles the grids itself.
            if (!btnUpdate->isVisible())
                return;
            if (record) {
                popRecord->popup(w->mapToGlobal(pos));
                return;
            }
            auto *h = static_cast<QHeaderView *>(w);
            // logicalIndexAt gives -1 beyond the last title; field 0 is taken then, so the menu's
            // actions have a field to work on.
            const int at = h->logicalIndexAt(pos);
            if (vertical)
                SelectedColumn = at >= 0 ? at : 0;
            else
                SelectedRow = at >= 0 ? at : 0;
            popColumn->popup(w->mapToGlobal(pos));
        });
    };
    // grdData1 has records as rows, so its vertical header is the indicator. grdData2 is turned by
    // 90 degrees with records as columns, so the two headers change roles.
    menuOn(grdData1->verticalHeader(), true, true);
    menuOn(grdData1->horizontalHeader(), false, true);
    menuOn(grdData2->horizontalHeader(), true, false);
    menuOn(grdData2->verticalHeader(), false, false);

    connect(grdData1, &TqxDBGridV::OnTitleClick, this, [this](int col) {
        qxui::guarded([&] { SortByColumn(col + 1); });
    });
    connect(grdData2, &TqxDBGridH::OnTitleClick, this, [this](int field) {
        qxui::guarded([&] { SortByColumn(field + 1); });
    });
    // A double-click opens the cell's editor just in edit mode; with btnUpdate off it does nothing
    // here. The other grid follows the same rule.
    connect(grdData1, &TqxDBGridV::OnDblClick, this, [this] {
        if (btnUpdate->isChecked())
            qxui::guarded([&] { EditCell(); });
    });
    connect(grdData2, &TqxDBGridH::OnDblClick, this, [this] {
        if (btnUpdate->isChecked())
            qxui::guarded([&] { EditCell(); });
    });
    connect(dtpInputDate, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &v) {
        // pickDate's own setDateTime also emits this signal. m_dateRow is -1 at that moment, so
        // opening the picker on a cell does not change its value.
        if (!dtpInputDate->isVisible() || m_dateRow < 0 || !Active())
            return;
        qxui::guarded([&] {
            const bool dateOnly = m_model->Kind(m_dateField) == pg::FieldKind::Date;
            // The model gets ISO text whatever format the picker displays. For a Date field the
            // time is dropped: 2024-03-05 14:30:00 is stored as 2024-03-05.
            m_model->SetEditText(m_dateRow, m_dateField,
                                 v.toString(dateOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        });
    });
    // Qt emits this on Enter and when the editor loses the focus. Setting m_dateRow back to -1
    // detaches the picker from the cell, so a later change of its value writes nothing.
    connect(dtpInputDate, &QDateTimeEdit::editingFinished, this, [this] {
        dtpInputDate->hide();
        m_dateRow = -1;
        (FGridType ? static_cast<QWidget *>(grdData1) : grdData2)->setFocus();
    });
    // Starting, posting or cancelling an edit changes what is possible, so the actions follow the
    // model's state and not just opening and closing.
    connect(m_model, &TqxGridModel::stateChanged, this, [this] { updateActions(); });

    // Flips FGridType from its initial value and shows the matching grid, so the starting view is
    // the opposite of that value. The next call puts the actions into their closed state.
    btnGridTypeClick();
    qryDataAfterOpenClose();
}

// Saving the widths works with files and may fail; it runs guarded because an exception leaving a
// destructor ends the program.
TfraData::~TfraData()
{
    // The widths of an open table are kept when the frame goes.
    qxui::guarded([&] { qryDataBeforeClose(); });
    // The grids are child widgets and are destroyed after this body, so they must let go of the
    // model before it is deleted below.
    grdData1->SetDataModel(nullptr);
    grdData2->SetDataModel(nullptr);
    // The model holds the query, which goes with this frame's members, before
    // the child objects: the model goes first.
    delete m_model;
    m_model = nullptr;
}

// Setting the same connection again keeps the open result. For a different one the result is
// closed first, as its rows and pending edits belong to the old connection.
void TfraData::SetConnection(pg::Connection *connection)
{
    if (m_query->connection() == connection)
        return;
    Close();
    m_query->setConnection(connection);
}

// Looks for a connection when none was set: it climbs the parent widgets to the nearest TqxForm
// that has an owner form and uses that form's dbsMain. A form without an owner is passed over;
// reaching the top throws.
void TfraData::ensureConnection()
{
    if (m_query->connection())
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<TqxForm *>(w)) {
            if (form->OwnerForm()) {
                m_query->setConnection(&form->OwnerForm()->dbsMain);
                return;
            }
        }
    }
    throw qxui::Error(QString::fromUtf8(qxwords::NotConnected));
}

// The sort is dropped because it is a column position in the previous statement and could name
// another column in the new one. Rows already shown stay until the next Open or Close.
void TfraData::SetSQL(const QString &sql)
{
    FSQL = sql;
    FSort.clear();
    FDesc = false;
}

// Splits at the first dot for the name of the widths file: "public.orders" gives schema "public"
// and table "orders", while "orders" alone gives an empty schema. Callers that know both parts can
// use the other overload.
void TfraData::SetTableName(const QString &name)
{
    FTableName = name;
    const int dot = name.indexOf(QLatin1Char('.'));
    m_histSchema = dot < 0 ? QString() : name.left(dot);
    m_histTable = dot < 0 ? name : name.mid(dot + 1);
}

// Takes the parts as given, so a dot inside the schema name does not shift the split as it would
// in the one-string overload.
void TfraData::SetTableName(const QString &schema, const QString &table)
{
    FTableName = schema + QLatin1Char('.') + table;
    m_histSchema = schema;
    m_histTable = table;
}

// btnGridTypeClick can just toggle, so it is called when the wanted view differs; asking for the
// current view leaves selection and position untouched.
void TfraData::SetGridType(bool vertical)
{
    if (vertical != FGridType)
        btnGridTypeClick();
}

bool TfraData::Active() const
{
    return m_model->Active();
}

// Three conditions must hold: a result is open, the user has edit mode on (otherwise Prepare made
// the model read-only), and the model finds the result modifiable.
bool TfraData::Editable() const
{
    return Active() && !m_model->ReadOnly() && m_model->CanModify();
}

// Tells whether the statement may run a second time. It tests FSQL, the text as it was set, not
// the wrapped m_prepared, and guards the places that close and reopen the result by themselves.
bool TfraData::RerunSafe() const
{
    return !FSQL.trimmed().isEmpty() && ddl::isSortableQuery(FSQL);
}

// Goes by object name: the nearest ancestor whose name starts with one of the prefixes decides, so
// "frmTable1" counts as a table window. The answer controls the row limit, the comment headings
// and the stored column widths, so renaming those windows would switch these off.
TfraData::OwnerKind TfraData::ownerKind() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        const QString n = w->objectName();
        if (n.startsWith(QLatin1String("frmTable")))
            return OwnerKind::Table;
        if (n.startsWith(QLatin1String("frmView")))
            return OwnerKind::View;
    }
    return OwnerKind::Other;
}

// Reads the row limit from the txtRecord box of the table or view window. An empty result means no
// limit: another kind of owner, no such box, or a blank one.
QString TfraData::rowLimit() const
{
    if (ownerKind() == OwnerKind::Other)
        return QString();
    QWidget *owner = nullptr;
    for (QWidget *w = parentWidget(); w && !owner; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("frmTable")) || w->objectName().startsWith(QLatin1String("frmView")))
            owner = w;
    auto *box = owner ? owner->findChild<QLineEdit *>(QStringLiteral("txtRecord")) : nullptr;
    if (!box)
        return QString();
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return QString();
    // The count goes into the statement: digits only.
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    // toLongLong accepts a leading plus sign, so that is refused separately. The number is then
    // written anew from its value: "007" becomes "7", "0" stays "0", and "-1" or "12a" throws.
    if (!ok || n < 0 || text.contains(QLatin1Char('+')))
        throw qxui::Error(QStringLiteral("件数には数値を入力してください。"));
    return QString::number(n);
}

// Closes the result and sets the mode for the next Open. The text built here carries no row limit;
// Open builds it again with the limit, so a change in the box still counts.
void TfraData::Prepare()
{
    qxui::WaitCursor wait;
    Close();
    m_prepared = ddl::orderedQuerySQL(FSQL, FSort, FDesc, QString());
    const bool writable = btnUpdate->isChecked();
    m_model->setReadOnly(!writable);
    const TDBGridOptions edit = dgEditing | dgAlwaysShowEditor;
    // Adds or removes the two editing bits and keeps the remaining options. Both grids are set,
    // hidden one included, so changing the view does not change the mode.
    grdData1->SetOptions(writable ? (grdData1->Options() | edit) : (grdData1->Options() & ~edit));
    grdData2->SetOptions(writable ? (grdData2->Options() | edit) : (grdData2->Options() & ~edit));
    grdData1->SetReadOnly(!writable);
    grdData2->SetReadOnly(!writable);
}

void TfraData::Open()
{
    qxui::WaitCursor wait;
    ensureConnection();
    // An invalid count throws here, before the query's text is touched.
    const QString limit = rowLimit();
    m_prepared = ddl::orderedQuerySQL(FSQL, FSort, FDesc, limit);
    // Setting the text keeps the values of parameters that stay.
    if (m_query->sql() != m_prepared)
        m_query->setSQL(m_prepared);
    // A frame shows the result of one statement, and its text is often one
    // the frame or its window wrote around the user's (a sort, a row limit,
    // the conditions of a data page): a text of several statements is
    // refused, never run piece by piece.
    m_query->setSingleStatement(true);
    // A failed open must refresh the actions too, or they would keep the state of the previous
    // result. The exception then goes on to the caller and dataOpened is not emitted.
    try {
        m_model->Open();
    } catch (...) {
        qryDataAfterOpenClose();
        throw;
    }
    qryDataAfterOpenClose();
    emit dataOpened();
}

void TfraData::Close()
{
    // The model is closed even when not active, but the widths are not saved and dataClosed is not
    // emitted, as no result was shown.
    if (!Active()) {
        m_model->Close();
        return;
    }
    // Has to come before the model closes: storing the widths needs the field names and an active
    // model.
    qryDataBeforeClose();
    // An inserted record nobody typed into is cancelled here, the same end it meets when the user
    // moves off it.
    if (m_model->State() == TDataSetState::dsInsert && !m_model->Modified())
        m_model->Cancel();
    m_model->Close();
    qryDataAfterOpenClose();
    emit dataClosed();
}

// `column` is the field's position counted from 1. The checks come before any change of the sort,
// so a refused call leaves the rows and the order as they were.
void TfraData::SortByColumn(int column)
{
    if (!Active() || column < 1)
        return;
    // Running a data-modifying statement again to sort it would change the
    // data again (and the server refuses it as a subquery).
    if (ddl::isDataModifyingQuery(FSQL))
        throw qxui::Error(QStringLiteral("データを変更する文（INSERT / UPDATE / DELETE / MERGE / SELECT INTO を含む問い合わせ）は、"
                                         "並び替えのために再実行するとデータをもう一度変更するため、並び替えできません。"));
    // The first click on column 3 sorts it ascending, the second descending, the third ascending
    // again; a click on column 2 then starts ascending there. The unsorted order comes back
    // through SetSQL.
    const QString n = QString::number(column);
    if (FSort != n) {
        FSort = n;
        FDesc = false;
    } else {
        FDesc = !FDesc;
    }
    // The parameter values survive the new text (kept by name).
    Prepare();
    Open();
}

// Toggles between the two views and carries the state of the old one over. Everything is read from
// the old grid before FGridType flips, because the same flag decides later which grid is the
// target.
void TfraData::btnGridTypeClick()
{
    // The current record, field and the selected records go along.
    const bool fromV = FGridType;
    const int record = fromV ? grdData1->CurrentRecord() : grdData2->CurrentRecord();
    const int field = fromV ? grdData1->SelectedIndex() : grdData2->SelectedIndex();
    TBookmarkList *from = fromV ? grdData1->SelectedRows() : grdData2->SelectedCols();
    TBookmarkList *to = fromV ? grdData2->SelectedCols() : grdData1->SelectedRows();
    FGridType = !FGridType;
    grdData1->setVisible(FGridType);
    grdData2->setVisible(!FGridType);
    // With no result or no current record there is no position to carry; the selection below is
    // still moved.
    if (Active() && record >= 0) {
        if (FGridType) {
            grdData1->setCurrentIndex(m_model->index(record, field));
        } else {
            grdData2->SetCurrentRecord(record);
            grdData2->SetSelectedIndex(field);
        }
    }
    if (from && to) {
        to->Clear();
        for (int i = 0; i < from->Count(); ++i) {
            // The selection holds record ids, not row numbers, so each is looked up in the model.
            // One that is no longer there gives a negative row and is dropped.
            const int row = m_model->RowOf(from->Items(i));
            if (row >= 0)
                to->SelectRow(row, true);
        }
        from->Clear();
    }
    // The range and the whole-record mode go along too: the two views show
    // one selection (other frames' grids keep their own).
    if (FGridType) {
        grdData1->SetColStart(grdData2->RowStart());
        grdData1->SetColEnd(grdData2->RowEnd());
        grdData1->SetWholeRowSelect(grdData2->WholeColSelect());
    } else {
        grdData2->SetRowStart(grdData1->ColStart());
        grdData2->SetRowEnd(grdData1->ColEnd());
        grdData2->SetWholeColSelect(grdData1->WholeRowSelect());
    }
}

// Gives the model row in either view, negative when no record is current. Together with
// currentField it spares callers from asking which grid is shown.
int TfraData::currentRecord() const
{
    return FGridType ? grdData1->CurrentRecord() : grdData2->CurrentRecord();
}

int TfraData::currentField() const
{
    return FGridType ? grdData1->SelectedIndex() : grdData2->SelectedIndex();
}

// Moves to a row within the result, posting a pending edit first if the record changes. A row out
// of range goes to the nearest end: with 10 rows, 15 becomes 9 and -1 becomes 0.
void TfraData::moveTo(int row)
{
    if (!Active() || m_model->rowCount() == 0)
        return;
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    if (row != currentRecord())
        m_model->CheckBrowseMode();
    // Clamped a second time because settling an inserted record in CheckBrowseMode can change the
    // number of rows.
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    if (FGridType)
        grdData1->setCurrentIndex(m_model->index(row, std::max(0, grdData1->SelectedIndex())));
    else
        grdData2->SetCurrentRecord(row);
}

// Unlike moveTo this passes the row on as given: btnPrevClick on record 0 asks for -1, and
// btnNextClick on the last of 10 records asks for 10.
void TfraData::goToRecord(int row)
{
    // The visible grid moves: the record left is posted first, the text of
    // an open cell editor included, or the move is refused.
    if (m_model->rowCount() == 0)
        return;
    if (FGridType)
        grdData1->GoToRecord(row);
    else
        grdData2->GoToRecord(row);
}

void TfraData::btnInsClick()
{
    if (!Active())
        return;
    (FGridType ? grdData1->SelectedRows() : grdData2->SelectedCols())->Clear();
    // The record being edited is posted first. The new, still empty record
    // then becomes the current one directly: moving to it as to any other
    // record would leave the record the grid stood on, and leaving an
    // untouched inserted record cancels it.
    m_model->CheckBrowseMode();
    // Read after the post above, which may have changed the current record. An empty result has
    // none, and the new record then goes in at row 0.
    const int at = std::max(0, currentRecord());
    // The row that Insert returns is the one made current, not `at`, so the grid lands on the new
    // record wherever the model placed it.
    const int row = m_model->Insert(at);
    if (FGridType) {
        grdData1->setCurrentIndex(m_model->index(row, std::max(0, grdData1->SelectedIndex())));
        grdData1->scrollTo(grdData1->currentIndex());
    } else {
        grdData2->SetCurrentRecord(row);
    }
    (FGridType ? static_cast<QWidget *>(grdData1) : grdData2)->setFocus();
}

// The four navigation buttons clear the selected records before moving. btnDelClick prefers a
// selection to the current record, so one left behind would make it delete other records than the
// one moved to.
void TfraData::btnFirstClick()
{
    if (!Active())
        return;
    (FGridType ? grdData1->SelectedRows() : grdData2->SelectedCols())->Clear();
    goToRecord(0);
}

void TfraData::btnPrevClick()
{
    if (!Active())
        return;
    (FGridType ? grdData1->SelectedRows() : grdData2->SelectedCols())->Clear();
    goToRecord(currentRecord() - 1);
}

void TfraData::btnNextClick()
{
    if (!Active())
        return;
    (FGridType ? grdData1->SelectedRows() : grdData2->SelectedCols())->Clear();
    goToRecord(currentRecord() + 1);
}

void TfraData::btnLastClick()
{
    if (!Active())
        return;
    (FGridType ? grdData1->SelectedRows() : grdData2->SelectedCols())->Clear();
    // An empty result would give -1 here, but goToRecord returns early when there are no rows.
    goToRecord(m_model->rowCount() - 1);
}

void TfraData::btnExcelClick()
{
    xlsout::ExportResult(this);
}

void TfraData::btnUpdateClick()
{
    // With nothing open it is enough to set the mode; the next Open shows the rows in it.
    if (!Active()) {
        Prepare();
        return;
    }
    // Edit mode reads the rows again; a result that cannot be read again
    // (its statement changed data) keeps its rows and stays read-only.
    if (!RerunSafe()) {
        // The message appears when edit mode is being switched on, and the button is released so
        // that it shows the mode really in force.
        if (btnUpdate->isChecked()) {
            qxui::Dialogs::message(QStringLiteral("この結果セットには書き込み出来ません。"), QMessageBox::Warning);
            btnUpdate->setChecked(false);
        }
        return;
    }
    Close();
    Prepare();
    Open();
    // Whether a result can be modified is known once it is open. If not, the user is told why, the
    // button is released and the statement runs again read-only. setChecked emits no triggered
    // signal, so this method is not entered a second time.
    if (btnUpdate->isChecked() && !m_model->CanModify()) {
        const QString why = m_model->ReadOnlyReason();
        qxui::Dialogs::message(QStringLiteral("この結果セットには書き込み出来ません。")
                                   + (why.isEmpty() ? QString() : QLatin1Char('\n') + why),
                               QMessageBox::Warning);
        btnUpdate->setChecked(false);
        Prepare();
        Open();
    }
}

// Deletes the selected records as a batch, or the current record if none is selected, after asking
// once. The batch path reads the rows again afterwards when the statement may be repeated; the
// single delete goes through the open model.
void TfraData::btnDelClick()
{
    if (!Active())
        return;
    if (qxui::Dialogs::message(QString::fromUtf8(qxwords::DeleteRecord), QMessageBox::Question,
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, this)
        != QMessageBox::Ok)
        return;
    TBookmarkList *sel = FGridType ? grdData1->SelectedRows() : grdData2->SelectedCols();
    if (sel->Count() > 0) {
        // The ids are copied out before Clear, which empties the list they come from.
        std::vector<pg::RowId> ids;
        for (int i = 0; i < sel->Count(); ++i)
            ids.push_back(sel->Items(i));
        sel->Clear();
        {
            qxui::WaitCursor wait;
            // disabled, the frame lets go of the focus: it comes back after
            const TFocusReturn back;
            setEnabled(false);
            // The frame has to be enabled again on both ways out, and before Restore, because a
            // disabled widget cannot take the focus. On a failure the exception goes on and the
            // rows are not read again.
            try {
                DeleteRecords(*m_model, ids);
            } catch (...) {
                setEnabled(true);
                back.Restore();
                throw;
            }
            setEnabled(true);
            back.Restore();
        }
        // Read again: the grid shows what the table holds now.
        if (RerunSafe()) {
            Close();
            Open();
        }
    } else {
        const int row = currentRecord();
        // A negative row means there is no current record, as in an empty result, and nothing is
        // deleted.
        if (row >= 0)
            m_model->Delete(row);
    }
    updateActions();
}

// Gives the heading for one field: its comment from the owner window's column grid, or the field's
// name whenever a step of the search fails. A field "id" whose row has the comment "Order number"
// yields that text; with an empty comment it yields "id".
QString TfraData::fieldComment(int field) const
{
    const QString name = m_model->FieldName(field);
    if (ownerKind() == OwnerKind::Other)
        return name;
    QWidget *owner = nullptr;
    for (QWidget *w = parentWidget(); w && !owner; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("frmTable")) || w->objectName().startsWith(QLatin1String("frmView")))
            owner = w;
    // The owner's column grid: the comment of the row whose column name is
    // the field's name (the grid's title row names its columns).
    auto *grid = owner ? owner->findChild<TqxStringGrid *>(QStringLiteral("grdColumn")) : nullptr;
    if (!grid)
        return name;
    // The two columns are found by their titles in row 0, so their order in the grid does not
    // matter. The search for the field starts at row 1 for the same reason.
    int nameCol = -1, commentCol = -1;
    for (int c = 0; c < grid->ColCount(); ++c) {
        const QString title = grid->Cells(c, 0);
        if (title == QString::fromUtf8(qxwords::ColumnName))
            nameCol = c;
        else if (title == QString::fromUtf8(qxwords::Comment))
            commentCol = c;
    }
    if (nameCol < 0 || commentCol < 0)
        return name;
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cells(nameCol, r) == name) {
            const QString comment = grid->Cells(commentCol, r);
            return comment.isEmpty() ? name : comment;
        }
    return name;
}

// Builds the text of the whole result, with `sep` between fields and CR LF after each row.
// `copied` may be null; otherwise it receives the number of complete rows written, the heading not
// counted, so that the caller can notice a stop by Esc.
QString TfraData::ResultCopyText(bool header, const QString &sep, int *copied)
{
    const int fields = m_model->columnCount();
    const int rows = m_model->rowCount();
    QString out;
    // One buffer: a first estimate of the size, then the text.
    qint64 size = 0;
    // Counts one extra character per field for its separator, and stops counting once 2^28 is
    // reached so that a huge result is not walked twice in full.
    for (int r = 0; r < rows && size < (qint64(1) << 28); ++r)
        for (int f = 0; f < fields; ++f)
            size += m_model->Store().text(r, f).size() + 1;
    // Two characters per row allow for CR LF and 256 for the heading: 1000 rows of 4 fields with 9
    // characters make 40000 + 2000 + 256 = 42256. The cap of 2^29 keeps the value within int.
    // Quoting can exceed the estimate; the string then grows by itself.
    out.reserve(int(std::min<qint64>(size + rows * 2 + 256, (qint64(1) << 29))));
    if (header) {
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                out += sep;
            out += qxOption.PasteTitle == tmComment ? fieldComment(f) : m_model->FieldName(f);
        }
        out += QStringLiteral("\r\n");
    }
    for (int r = 0; r < rows; ++r) {
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                out += sep;
            out += QuoteCopyValue(m_model->ValueText(r, f));
        }
        out += QStringLiteral("\r\n");
        // True at r = 1023, 2047 and so on, so progress and Esc are handled once per 1024 rows.
        // Row r is already complete, hence r + 1 as the count.
        if ((r & 1023) == 1023) {
            qxui::setProgress(r + 1, rows);
            if (qxui::escapePressed()) {
                if (copied)
                    *copied = r + 1;
                return out;
            }
        }
    }
    if (copied)
        *copied = rows;
    return out;
}

void TfraData::btnCopyClick()
{
    if (!Active())
        return;
    // The options give the starting choices; the dialog, when enabled, shows them as check boxes
    // and may replace both.
    bool comma = qxOption.PasteColumn == 1;
    bool header = qxOption.PasteTitle != tmNone;
    if (qxOption.PasteDialog) {
        qxui::DialogRequest req;
        req.kind = qxui::DialogKind::CheckMessage;
        req.text = QString::fromUtf8(qxwords::CopyResultToClipboard);
        req.icon = QMessageBox::Question;
        req.buttons = QMessageBox::Yes | QMessageBox::No;
        req.checkItems = {QStringLiteral("見出しを出力する"), QString::fromUtf8(qxwords::CommaSeparated)};
        req.checkStates = {header, comma};
        req.parent = this;
        const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
        if (a.button != QMessageBox::Yes)
            return;
        if (a.checkStates.size() >= 2) {
            header = a.checkStates[0];
            comma = a.checkStates[1];
        }
    }
    // The separator choice is kept for the next copy, 1 for comma and 0 for tab. The heading
    // choice holds for this copy alone.
    qxOption.PasteColumn = comma ? 1 : 0;
    QString text;
    int copied = 0;
    {
        qxui::WaitCursor wait;
        qxui::BusyScope busy;
        // A pending edit is settled before the text is built. This stands ahead of
        // setEnabled(false), so a failed post leaves the frame usable.
        m_model->CheckBrowseMode();
        // disabled, the frame lets go of the focus: it comes back after
        const TFocusReturn back;
        setEnabled(false);
        try {
            // On an exception the frame, the focus and the main window's message are put back
            // before it goes on. The clipboard is set after this block, so a failure leaves its
            // old content in place.
            text = ResultCopyText(header, comma ? QStringLiteral(",") : QStringLiteral("\t"), &copied);
        } catch (...) {
            setEnabled(true);
            back.Restore();
            if (frmMain)
                frmMain->SetDefMessage();
            throw;
        }
        setEnabled(true);
        back.Restore();
        if (frmMain)
            frmMain->SetDefMessage();
    }
    QApplication::clipboard()->setText(text);
    // Esc part-way: the rows before it are copied, and the user is told so
    if (copied < m_model->rowCount())
        TRunRecord::stoppedAt(TRunRecord::Rows, m_model->rowCount(), copied).tell();
    else
        qxui::Dialogs::message(QString::fromUtf8(qxwords::WroteClipboard), QMessageBox::Information);
}

// Computes the value with a new statement on the server instead of adding up the rows in the grid.
// It is built from FSQL, so the row limit added by Open plays no part: with 100 of 5000 rows
// shown, COUNT can still report 5000.
void TfraData::ShowAggregate(const QString &func)
{
    if (!Active())
        return;
    const int field = FGridType ? SelectedColumn : SelectedRow;
    if (field < 0 || field >= m_model->columnCount())
        return;
    static const QHash<QString, QString> captions = {
        {QStringLiteral("COUNT"), QStringLiteral("列の件数 = ")}, {QStringLiteral("SUM"), QStringLiteral("列の合計 = ")},
        {QStringLiteral("AVG"), QStringLiteral("列の平均 = ")},   {QStringLiteral("MAX"), QStringLiteral("列の最大 = ")},
        {QStringLiteral("MIN"), QStringLiteral("列の最小 = ")}};
    const QString name = m_model->FieldName(field);
    // A separate query on the same connection, so the open result and its current record stay as
    // they are.
    pg::Query q(m_query->connection());
    q.setSingleStatement(true);
    q.setSQL(ddl::aggregateOverQuerySQL(func, name, FSQL, qxNameCase()));
    // The query's parameters keep their values in the aggregate.
    for (int i = 0; i < q.paramCount(); ++i) {
        // Parameters are matched by name without regard to case, as their positions in the two
        // statements need not agree.
        for (int j = 0; j < m_query->paramCount(); ++j)
            if (m_query->param(j).name.compare(q.param(i).name, Qt::CaseInsensitive) == 0)
                q.param(i).value = m_query->param(j).value;
    }
    // An error here may simply mean that the function does not fit the column's type, so the user
    // gets a plain message and the result stays open.
    try {
        qxui::WaitCursor wait;
        q.open();
    } catch (const std::exception &) {
        qxui::Dialogs::message(QStringLiteral("集計情報を求めることができません。"), QMessageBox::Warning);
        return;
    }
    // SQL gives NULL for SUM, AVG, MAX and MIN when there are no rows or just NULL values, which
    // is reported as no records. COUNT gives 0 instead and takes the normal path below.
    if (q.eof() || q.fields(0).isNull()) {
        qxui::Dialogs::message(QStringLiteral("レコードがありません"), QMessageBox::Warning);
        qxui::Abort();
    }
    qxui::Dialogs::message(QLatin1Char('"') + name + QLatin1Char('"') + captions.value(func) + q.fields(0).asString(),
                           QMessageBox::NoIcon);
}

// Chooses the editor by the field's kind: the memo for text, the date picker for dates, and for
// other kinds the focus simply returns to the grid. pickDate takes the focus itself, so that
// branch does not give it back.
void TfraData::EditCell()
{
    if (!Active())
        return;
    const int row = currentRecord();
    const int field = currentField();
    if (row < 0 || field < 0 || field >= m_model->columnCount())
        return;
    QWidget *grid = FGridType ? static_cast<QWidget *>(grdData1) : grdData2;
    // The grid leaves its cell editor first.
    tolLeft->setFocus();
    const pg::FieldKind kind = m_model->Kind(field);
    if (isTextKind(kind)) {
        QString text = m_model->EditText(row, field);
        const QString before = text;
        // Cancel, or OK on unchanged text, leaves the record alone, so looking at a value does not
        // put it into edit.
        if (TfrmMemo::ShowWindow(text) == 1 && text != before) {
            // Edit is called from browse state alone; a record already being edited or inserted
            // continues with its earlier changes.
            if (m_model->State() == TDataSetState::dsBrowse)
                m_model->Edit(row);
            m_model->SetEditText(row, field, text);
        }
        grid->setFocus();
    } else if (isDateKind(kind)) {
        pickDate(row, field);
    } else {
        grid->setFocus();
    }
}

// Lays the date editor over the cell and loads the cell's value. m_dateRow stays -1 while the
// value is set and gets the row afterwards, so changes by the user are written and this first
// value is not.
void TfraData::pickDate(int row, int field)
{
    QRect cell;
    // visualRect is relative to the grid's viewport while the editor is a child of the frame,
    // hence the translation. In grdData2 the index is (field, row), because its records run
    // across.
    if (FGridType)
        cell = grdData1->visualRect(m_model->index(row, field)).translated(grdData1->viewport()->mapTo(this, QPoint()));
    else
        cell = grdData2->visualRect(grdData2->model()->index(field, row))
                   .translated(grdData2->viewport()->mapTo(this, QPoint()));
    const QString text = m_model->EditText(row, field).trimmed();
    const QString dateFormat = qxOption.DateFormat.isEmpty() ? QStringLiteral("yyyy/MM/dd") : qxOption.DateFormat;
    const QString timeFormat = qxOption.TimeDelphi.isEmpty() ? QStringLiteral("HH:mm:ss") : qxOption.TimeDelphi;
    m_dateRow = -1;
    if (text.isEmpty()) {
        dtpInputDate->setDisplayFormat(dateFormat + QLatin1Char(' ') + timeFormat);
        // An empty cell offers today at midnight as a starting point. It is not stored unless the
        // user changes it, so leaving the picker at once keeps the cell empty.
        dtpInputDate->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    } else {
        dtpInputDate->setDisplayFormat(m_model->Kind(field) == pg::FieldKind::Date ? dateFormat
                                                                                   : dateFormat + QLatin1Char(' ') + timeFormat);
        // The first 19 characters leave out fractions and a zone: "2024-03-05 14:30:00.123" is
        // read as 14:30:00. Text with a date alone, such as "2024-03-05", fails this format and is
        // read by the second one as midnight.
        QDateTime v = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!v.isValid())
            v = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0, 0));
        dtpInputDate->setDateTime(v);
    }
    dtpInputDate->setGeometry(cell.left(), cell.top() + 1, cell.width() + 1, cell.height() + 2);
    m_dateRow = row;
    m_dateField = field;
    dtpInputDate->show();
    dtpInputDate->raise();
    dtpInputDate->setFocus();
}

// The widest a column without a stored width may become, in pixels: an option of 30 with an 'A' of
// 7 pixels gives 210.
int TfraData::clampWidth() const
{
    return std::max(1, qxOption.DataColWidthV) * QFontMetrics(grdData1->font()).horizontalAdvance(QLatin1Char('A'));
}

QString TfraData::HistoryFileName() const
{
    return WhereIniFileName(m_histSchema, m_histTable);
}

// Sets the column widths after an open. A named table in a table window gets the widths stored by
// qryDataBeforeClose; other results have wide columns cut to the limit. Results of 100 columns or
// more are left alone, and their widths are not stored either.
void TfraData::applyWidths()
{
    const int cols = m_model->columnCount();
    if (cols >= 100)
        return;
    const int clamp = clampWidth();
    QHeaderView *h = grdData1->horizontalHeader();
    if (ownerKind() == OwnerKind::Table && !FTableName.isEmpty()) {
        QDir().mkpath(TempDirPath());
        TqxMemIniFile ini(HistoryFileName());
        for (int c = cols - 1; c >= 0; --c) {
            // A missing entry reads as 0 and a hidden column was stored as -1; both fall back to
            // the limit. With a limit of 210 a stored 400 is restored in full, while without an
            // entry 350 shrinks to 210 and 120 stays.
            const int w = ini.ReadInteger(QStringLiteral("COLWIDTH_V"), m_model->FieldName(c), 0);
            if (w > 0)
                h->resizeSection(c, w);
            else
                h->resizeSection(c, std::min(h->sectionSize(c), clamp));
        }
        // In grdData2 the columns are records, not fields, so one width under "(ALL)" serves them
        // together.
        const int all = ini.ReadInteger(QStringLiteral("COLWIDTH_H"), QStringLiteral("(ALL)"), 0);
        if (all > 0)
            grdData2->SetDefaultColWidth(all);
    } else {
        for (int c = 0; c < cols; ++c)
            h->resizeSection(c, std::min(h->sectionSize(c), clamp));
    }
}

// Stores the widths for the next time the table is shown. Close and the destructor both call it
// while the model is still active; once that has closed, the check here returns without writing.
void TfraData::qryDataBeforeClose()
{
    if (!Active() || ownerKind() != OwnerKind::Table || FTableName.isEmpty())
        return;
    const int cols = m_model->columnCount();
    if (cols >= 100)
        return;
    QDir().mkpath(TempDirPath());
    TqxMemIniFile ini(HistoryFileName());
    QHeaderView *h = grdData1->horizontalHeader();
    // Qt reports size 0 for a hidden section, so -1 is written instead, which applyWidths treats
    // as no stored width.
    for (int c = 0; c < cols; ++c)
        ini.WriteInteger(QStringLiteral("COLWIDTH_V"), m_model->FieldName(c),
                         h->isSectionHidden(c) ? -1 : h->sectionSize(c));
    ini.WriteInteger(QStringLiteral("COLWIDTH_H"), QStringLiteral("(ALL)"), grdData2->DefaultColWidth());
    ini.UpdateFile();
}

// Two groups: reading, moving and sorting need an open result, while inserting, deleting and
// pasting also need one that is editable. It sets states from scratch, so it can be called at any
// time after the actions exist.
void TfraData::updateActions()
{
    const bool open = Active();
    const bool editable = open && Editable();
    for (QAction *a : {btnCopy, btnFirst, btnPrev, btnNext, btnLast, mnuCopy, mnuSort, mnugroup})
        a->setEnabled(open);
    btnIns->setEnabled(editable);
    btnDel->setEnabled(editable);
    mnuIns->setEnabled(editable);
    mnuDel->setEnabled(editable);
    mnuPaste->setEnabled(editable);
}

// The common last step of Open, failed or not, and of Close. Widths are applied when a result is
// open, since a closed model has no columns to size.
void TfraData::qryDataAfterOpenClose()
{
    updateActions();
    if (Active())
        applyWidths();
}
