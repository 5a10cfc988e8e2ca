/*
 * Runs one stored function or procedure from an editable tree of its arguments. The tree is read
 * from the catalog by the routine's oid; a node shows its texts as sub-items and carries its cast
 * type and mode as hidden data. A single edit box floats over the value column, and its text
 * reaches a node only when the selection moves or a run starts. A run turns the tree into a
 * statement with :Pn placeholders and a value list in the same order, then prints the returned
 * fields and the tree's values in the lower pane. Open is the entry point and loads the tree
 * before showing the window.
 */
#include "sqltools/procexec/fexecproc.h"
#include "core/ui/qxnamebox.h"

#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_list.h"
#include "ddl/function.h"
#include "ddl/sqltools.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "shell/controls/qxstsbar.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_text.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Hidden data of a node: the type the value is cast to, the argument's mode
// (i, o, b, v, t), whether it is the result, and whether its type is a
// pseudo-type (anyelement, anyarray, "any", record...) that no value can be
// cast to.
constexpr int RoleCast = Qt::UserRole + 1;
constexpr int RoleMode = Qt::UserRole + 2;
constexpr int RoleResult = Qt::UserRole + 3;
constexpr int RolePseudo = Qt::UserRole + 4;

// Header column of the value. It is SubValue + 1, because column 0 holds the node's own text and
// the sub-items start at column 1.
constexpr int ValueSection = 2;

// The text form of a flag in a sub-item. The readers compare with "-1" literally, so both sides
// must keep this spelling.
QString flag(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

// OUT and TABLE share an image, as both only return values; "i" and unknown modes fall through to
// the last one.
int modeImage(const QString &mode)
{
    if (mode == QLatin1String("o") || mode == QLatin1String("t"))
        return 80;
    if (mode == QLatin1String("b"))
        return 81;
    if (mode == QLatin1String("v"))
        return 82;
    return 28;
}

QString modeText(const QString &mode)
{
    if (mode == QLatin1String("o"))
        return QStringLiteral("OUT");
    if (mode == QLatin1String("b"))
        return QStringLiteral("IN/OUT");
    if (mode == QLatin1String("v"))
        return QStringLiteral("VARIADIC");
    if (mode == QLatin1String("t"))
        return QStringLiteral("TABLE");
    return QStringLiteral("IN");
}

// Without a session the parameter is an empty string, so a caption can still be put together.
QString connParam(TfrmObject *s, const char *name)
{
    return s ? s->dbsMain.param(QString::fromLatin1(name)) : QString();
}

QString captionFor(TfrmObject *s, const QString &schema, const QString &name, const QString &types)
{
    const TRecParam p = MakeRecParam(connParam(s, "Server"), connParam(s, "Database"), schema, connParam(s, "Port"),
                                     connParam(s, "User_Name"), QString(), name, types, QString());
    return QStringLiteral("ストアドプログラム実行 - ") + GetRecParamCaption(p, types.isNull() ? 3 : 4, false);
}

// A routine's argument types read by its oid: `key` tells the window of
// one overload from another's (every type with its schema, whatever the
// search path), `shown` is the caption's list, which reads them apart too.
struct ArgumentTypes {
    QString key;
    QString shown;
};
// One catalog read feeds both lists, so key and shown describe the same overload in the same
// argument order.
ArgumentTypes argumentTypesOf(TfrmObject *s, quint32 oid)
{
    const ddl::RoutineArgumentTypes read = ddl::routineArgumentTypes(s->dbsMain, oid);
    // as the object list shows them: a type of the session's schema bare
    // unless pg_catalog has its name too
    const QString sessionSchema = s->SessionSchema();
    QStringList shown;
    for (int i = 0; i < read.types.size(); ++i)
        shown << CaptionTypeName(read.types.at(i).schema, read.types.at(i).name, sessionSchema,
                                 read.catalogHasName.value(i));
    return {ddl::routineArgumentList(read, sqltext::NameCase::Quoted), shown.join(QLatin1Char(','))};
}

// A number as the server reads a numeric constant (it types it itself:
// integer, bigint or numeric). Nothing else may stand in the statement.
bool isNumberLiteral(const QString &v)
{
    // Anchored at both ends because a match is written into the statement as it stands, not bound.
    // "-12", "3.", ".5" and "1e-3" match; an empty text, "1+1" and "0x10" do not and are bound as
    // text.
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return re.match(v).hasMatch();
}

} // namespace

// Leaves the tree empty: Open calls LoadParamTree afterwards, so that a failed read can still
// discard the window.
TfrmExecProc::TfrmExecProc(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                           quint32 p_intOID)
    : TqxForm(AOwner)
{
    setObjectName(QStringLiteral("frmExecProc"));
    SetOwnerForm(AOwner);
    build();
    // Only a function is told apart by its argument types; for other kinds the key stays empty and
    // the window is identified by kind, schema and name.
    const ArgumentTypes types = ObjectType == ObjectKind::Function ? argumentTypesOf(AOwner, p_intOID) : ArgumentTypes();
    setWindowTitle(captionFor(AOwner, Schema, ObjectName, ObjectType == ObjectKind::Function ? types.shown : QString()));
    SetWindowObject(TWindowObject::Routine(ObjectType, Schema, ObjectName, types.key));
    FormCreated();
    CreateTaskButton();
    SetFormImage(this, 28);
    L_intOID = p_intOID;
    SetTaskCaption(CaptionName(ObjectName));
    FObjType = ObjectType;
    FSchema = Schema;
    FName = ObjectName;
    // the boxes tell twins apart; the call names the routine whole
    cmbSchema->setText(ShownName(Schema));
    txtName->setText(ShownName(ObjectName));
}

TfrmExecProc::~TfrmExecProc() = default;

TfrmExecProc *TfrmExecProc::Open(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                                 quint32 p_intOID)
{
    // Must be built just as the constructor builds its key, or FindWindow would miss the open
    // window and a second one would appear for the same overload.
    const QString types = ObjectType == ObjectKind::Function && AOwner ? argumentTypesOf(AOwner, p_intOID).key : QString();
    if (frmMain)
        if (auto *open = frmMain->FindWindow<TfrmExecProc>(AOwner, TWindowObject::Routine(ObjectType, Schema, ObjectName, types),
                                                           true))
            return open;
    auto *w = new TfrmExecProc(AOwner, Schema, ObjectName, ObjectType, p_intOID);
    try {
        w->LoadParamTree();
    } catch (...) {
        // no window stays for a routine whose arguments cannot be read
        w->deleteLater();
        // The form may sit inside a frame widget, which would otherwise stay behind empty.
        if (QWidget *frame = w->parentWidget())
            frame->deleteLater();
        // Passed on so that the caller learns why no window opened.
        throw;
    }
    w->show();
    w->Activate();
    return w;
}

// The hook is a static member of TfrmObject, so one assignment serves all sessions; the session
// comes in as Owner on each call.
void TfrmExecProc::Register()
{
    TfrmObject::ExecProcHook = [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                                  quint32 Oid) { Open(Owner, Schema, ObjectName, ObjectType, Oid); };
}

void TfrmExecProc::build()
{
    resize(730, 404);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tolMain = new QToolBar(this);
    tolMain->setObjectName(QStringLiteral("tolMain"));
    tolMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actExec = tolMain->addAction(QString::fromUtf8(qxwords::ExecuteCaption));
    actExec->setObjectName(QStringLiteral("actExec"));
    qxui::setImage(actExec, 28);
    actExit = tolMain->addAction(QString::fromUtf8(qxwords::ExitCaption));
    actExit->setObjectName(QStringLiteral("actExit"));
    qxui::setImage(actExit, 42);
    tolMain->addSeparator();
    auto *pnl = new QWidget(tolMain);
    auto *pl = new QHBoxLayout(pnl);
    pl->setContentsMargins(4, 0, 4, 0);
    pl->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), pnl));
    cmbSchema = new QLineEdit(pnl);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->setReadOnly(true);
    pl->addWidget(cmbSchema);
    pl->addWidget(new QLabel(QString::fromUtf8(qxwords::Name), pnl));
    txtName = new QLineEdit(pnl);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setReadOnly(true);
    pl->addWidget(txtName);
    // The schema and name boxes are for display only; disabling their panel also keeps them out of
    // the Tab order.
    pnl->setEnabled(false);
    tolMain->addWidget(pnl);
    qxui::ToolBarKeys(this, {tolMain});
    layout->addWidget(tolMain);

    // The splitter is the parent of txtOutput. eventFilter and applyOutputHeight find it again
    // through txtOutput->parentWidget(), so the pane must not be wrapped in another widget.
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setHandleWidth(3);
    lstParam = new TqxTreeView(split);
    lstParam->setObjectName(QStringLiteral("lstParam"));
    lstParam->setHeaderSections({{QString::fromUtf8(qxwords::Name), 200},
                                 {QString::fromUtf8(qxwords::TypeLabel), 110},
                                 {QString::fromUtf8(qxwords::Value), 416},
                                 {QStringLiteral("タイプ型"), 0},
                                 {QStringLiteral("配列型"), 0}});
    // The two type columns only carry what a run needs: never shown.
    lstParam->setColumnHidden(3, true);
    lstParam->setColumnHidden(4, true);
    ShowNamesWhole(lstParam, 0);   // the arguments' names as the catalog holds them
    // Values are edited in txtParam, so the tree must not open an editor of its own.
    lstParam->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A child of the viewport, so that the row rectangle and section position used by placeEditor
    // are already in its coordinates.
    txtParam = new QLineEdit(lstParam->viewport());
    txtParam->setObjectName(QStringLiteral("txtParam"));
    txtParam->setFrame(false);
    txtParam->hide();
    txtParam->installEventFilter(this);
    txtOutput = new QPlainTextEdit(split);
    txtOutput->setObjectName(QStringLiteral("txtOutput"));
    txtOutput->setReadOnly(true);
    txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOutput->setPlainText(QStringLiteral("【 デバッグ情報 】"));
    split->addWidget(lstParam);
    split->addWidget(txtOutput);
    split->setSizes({239, 165});
    layout->addWidget(split, 1);

    // MakeExecSQL throws when a type named by the user is not found, so the slot runs under
    // guarded.
    connect(actExec, &QAction::triggered, this, [this] { qxui::guarded([this] { btnExecClick(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(lstParam, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *cur) { lstParamChange(static_cast<TqxTreeNode *>(cur)); });
    // The edit box is a plain widget that does not follow the columns or the scrolled rows; each
    // such change has to place it again.
    connect(lstParam->header(), &QHeaderView::sectionResized, this, [this] { placeEditor(); });
    connect(lstParam->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(); });
    connect(lstParam->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(); });
    // Three objects are watched: the tree for keys and focus, its viewport for resizing, and the
    // splitter for the moment it gets its size.
    lstParam->installEventFilter(this);
    lstParam->viewport()->installEventFilter(this);
    split->installEventFilter(this);
}

// Rebuilds the tree from the catalog. When the routine is not found, only the RESULT node is made.
void TfrmExecProc::LoadParamTree()
{
    txtParam->hide();
    // clear() deletes the nodes, so the pointer is dropped first. The blocked signals keep
    // lstParamChange from storing the edit box into a node that is going away.
    FPreNode = nullptr;
    const QSignalBlocker block(lstParam);
    lstParam->clear();
    qxui::WaitCursor wait;
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    // the routine: its kind and result
    const ddl::RoutineHeader header = ddl::routineHeader(s->dbsMain, L_intOID);
    QString resultType;
    const bool found = header.found;
    if (found) {
        FKind = header.kind;
        resultType = header.resultType;
        FReturnsArray = header.returnsArray;
        // A name count of 0 means that no argument is named, which is fine. Two names for three
        // types cannot be paired by position, so loading stops.
        if (header.nameCount != 0 && header.nameCount < header.typeCount)
            throw qxui::Error(QStringLiteral("引数名の数が引数の型の数より少ないため、引数を表示できません。"));
    }

    // a procedure gives its INOUT and OUT values as its result row
    auto *result = new TqxTreeNode(lstParam, QStringLiteral("RESULT"));
    // RESULT has to be the first top-level node: MakeExecSQL starts at index 1 to pass over it.
    result->setSubItems({FKind == QLatin1Char('p') ? QString() : resultType + (FReturnsArray ? QStringLiteral("[]") : QString()),
                         QString(), flag(false), flag(FReturnsArray)});
    // ShowExecResult finds the node that takes the returned values by this mark, not by its text,
    // since an argument may be named RESULT too.
    result->setData(0, RoleResult, true);
    result->setData(0, RoleMode, QStringLiteral("o"));
    if (TObjectListPart::ImageProvider)
        result->setIcon(0, TObjectListPart::ImageProvider(79));

    if (found) {
        const QVector<ddl::RoutineArgument> args = ddl::routineArguments(s->dbsMain, L_intOID);
        for (int i = 0; i < args.size(); ++i) {
            const ddl::RoutineArgument &g = args.at(i);
            // An unnamed argument is shown by its place, counted from 1 over all arguments: the
            // third becomes "$3".
            auto *node = new TqxTreeNode(lstParam, g.name.isEmpty() ? QStringLiteral("$") + QString::number(i + 1) : g.name);
            node->setSubItems({g.shown + (g.array ? QStringLiteral("[]") : QString()), QString(), flag(g.composite),
                               flag(g.array)});
            node->setData(0, RoleCast, g.cast);
            node->setData(0, RoleMode, g.mode);
            node->setData(0, RolePseudo, g.pseudo);
            node->setToolTip(0, modeText(g.mode));
            const int image = modeImage(g.mode);
            if (TObjectListPart::ImageProvider)
                node->setIcon(0, TObjectListPart::ImageProvider(image));
            if (!g.composite)
                continue;
            // A composite argument takes its values through its children. They inherit the
            // argument's mode but have their own cast type, and are never marked composite, so an
            // attribute that is itself a composite is entered as one text.
            for (const ddl::CompositeAttribute &c : ddl::compositeAttributes(s->dbsMain, g.relid)) {
                auto *child = new TqxTreeNode(node, c.name);
                child->setSubItems({c.shown + (c.array ? QStringLiteral("[]") : QString()), QString(),
                                    flag(false), flag(c.array)});
                child->setData(0, RoleCast, c.cast);
                child->setData(0, RoleMode, g.mode);
                if (TObjectListPart::ImageProvider)
                    child->setIcon(0, TObjectListPart::ImageProvider(image));
            }
        }
    }
    // nodeAfter steps over visible rows only, so the attributes must be unfolded for the keys to
    // reach them.
    lstParam->expandAll();
}

// Gives the row next to Node as displayed, going into and out of composite arguments; null past
// the first or last row.
TqxTreeNode *TfrmExecProc::nodeAfter(TqxTreeNode *Node, int delta) const
{
    QTreeWidgetItem *n = delta > 0 ? lstParam->itemBelow(Node) : lstParam->itemAbove(Node);
    return static_cast<TqxTreeNode *>(n);
}

// Writes to the node the box was filled from, which during a selection change is no longer the
// tree's current one. A composite node just gets its own unchanged text back.
void TfrmExecProc::storeEditor()
{
    if (FPreNode)
        FPreNode->setSubItem(SubValue, txtParam->text());
}

void TfrmExecProc::placeEditor()
{
    // A composite argument has no value of its own, so the box is hidden there and the children
    // are edited instead.
    if (!FPreNode || FPreNode->SubItems().value(SubComposite) == QLatin1String("-1")) {
        txtParam->hide();
        return;
    }
    const QRect row = lstParam->visualItemRect(FPreNode);
    QHeaderView *h = lstParam->header();
    const int left = h->sectionViewportPosition(ValueSection);
    // The box ends at the viewport's edge when the column runs past it. With left 310, a section
    // of 416 and a viewport of 700, right is 700 and the box is 388 wide from 312. The max below
    // keeps the width from going negative when the column is scrolled out.
    const int right = std::min(lstParam->viewport()->width(), left + h->sectionSize(ValueSection));
    txtParam->setGeometry(left + 2, row.top(), std::max(0, right - left - 2), row.height());
    txtParam->show();
    txtParam->raise();
}

void TfrmExecProc::lstParamChange(TqxTreeNode *Node)
{
    // Store first, while FPreNode is still the node being left; after the next line the old text
    // would land in the new node.
    storeEditor();
    FPreNode = Node;
    if (!Node) {
        txtParam->hide();
        return;
    }
    txtParam->setText(Node->SubItems().value(SubValue));
    placeEditor();
    // Not visible means a composite node or a window not shown yet; the focus is then left where
    // it is.
    if (txtParam->isVisible()) {
        txtParam->setFocus();
        txtParam->selectAll();
    }
}

bool TfrmExecProc::eventFilter(QObject *o, QEvent *e)
{
    // Keys are taken from the edit box as well as the tree, since the box usually has the focus.
    // Down and Tab go to the next row, Up and Shift+Tab to the previous one.
    if (e->type() == QEvent::KeyPress && (o == txtParam || o == lstParam)) {
        auto *k = static_cast<QKeyEvent *>(e);
        TqxTreeNode *cur = lstParam->Selected();
        int delta = 0;
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Backtab)
            delta = -1;
        else if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Tab)
            delta = 1;
        if (cur && delta != 0) {
            if (TqxTreeNode *n = nodeAfter(cur, delta))
                lstParam->setCurrentItem(n);
            // Swallowed at the first and last row too, so Tab does not carry the focus out of the
            // tree.
            return true;
        }
    }
    if (e->type() == QEvent::FocusIn && o == lstParam && txtParam->isVisible())
        txtParam->setFocus();
    if (e->type() == QEvent::Resize && o == lstParam->viewport())
        placeEditor();
    // Show counts as well as Resize, because applyOutputHeight does nothing while the splitter is
    // invisible.
    if ((e->type() == QEvent::Resize || e->type() == QEvent::Show) && o == txtOutput->parentWidget())
        applyOutputHeight();
    return TqxForm::eventFilter(o, e);
}

// Builds the call without running it. Reads only the nodes, so the caller must have run
// storeEditor for the last typed value to count.
TfrmExecProc::ExecStatement TfrmExecProc::MakeExecSQL()
{
    ExecStatement st;
    TfrmObject *s = OwnerForm();
    const bool procedure = FKind == QLatin1Char('p');
    // Appends the value and names it by its place, so the first is :P1. btnExecClick binds by the
    // same count; each value must be added exactly where its placeholder is written.
    auto param = [&st](const std::optional<QString> &v) {
        st.values << v;
        return QStringLiteral(":P") + QString::number(st.values.size());
    };
    // A value for a pseudo-type carries its own type: "value::type" takes the
    // type the user names (looked up by the server, so only a type can come
    // of it), a number stays a constant the server types, anything else is
    // text (text[] for an array pseudo-type). A cast to the pseudo-type
    // itself is never written: the server refuses it.
    auto typedValue = [&](const QString &v, const QString &pseudo, auto &&bind) -> QString {
        // The last "::" splits, so a value may contain the mark itself: "a::b::text" is the value
        // "a::b" of type text. With nothing after the mark, the whole input is treated as an
        // ordinary value.
        const int sep = v.lastIndexOf(QStringLiteral("::"));
        if (sep >= 0 && !v.mid(sep + 2).trimmed().isEmpty()) {
            const QString typeText = v.mid(sep + 2).trimmed();
            QString type;
            if (s)
                type = ddl::typeNameOf(s->dbsMain, typeText);
            // An unknown type stops the run here, before anything is sent.
            if (type.isEmpty())
                throw qxui::Error(QStringLiteral("型 %1 が見つかりません。").arg(typeText));
            const QString text = v.left(sep);
            // Nothing before the mark means NULL of that type, as in "::integer".
            return QStringLiteral("CAST(") + bind(text.isEmpty() ? std::optional<QString>() : std::optional<QString>(text))
                + QStringLiteral(" AS ") + type + QLatin1Char(')');
        }
        if (isNumberLiteral(v))
            return v;
        // A pseudo-type whose name ends in "array", such as anyarray, gets text[]. No braces are
        // added here, unlike for a real array type, so the user types them: {a,b}.
        const bool array = pseudo.endsWith(QLatin1String("array"));
        return QStringLiteral("CAST(") + bind(v.isEmpty() ? std::optional<QString>() : std::optional<QString>(v))
            + (array ? QStringLiteral(" AS text[])") : QStringLiteral(" AS text)"));
    };
    // A value as the user typed it, cast to its type: an empty scalar is
    // NULL, an array is the element list between its braces.
    auto valueOf = [&](const TqxTreeNode *n) {
        const QString v = n->SubItems().value(SubValue);
        const QString cast = n->data(0, RoleCast).toString();
        if (n->data(0, RolePseudo).toBool())
            return typedValue(v, cast, param);
        // Input 1,2,3 is bound as {1,2,3}. Empty input becomes {}, an empty array and not NULL.
        if (n->SubItems().value(SubArray) == QLatin1String("-1"))
            return QStringLiteral("CAST(") + param(QLatin1Char('{') + v + QLatin1Char('}')) + QStringLiteral(" AS ")
                + cast + QLatin1Char(')');
        return QStringLiteral("CAST(") + param(v.isEmpty() ? std::optional<QString>() : std::optional<QString>(v))
            + QStringLiteral(" AS ") + cast + QLatin1Char(')');
    };
    QStringList args;
    // Index 0 is the RESULT node, which is no argument.
    for (int i = 1; i < lstParam->topLevelItemCount(); ++i) {
        const TqxTreeNode *n = lstParam->Node(i);
        const QString mode = n->data(0, RoleMode).toString();
        // A function's OUT and TABLE arguments are its result columns, not
        // arguments of the call; a procedure takes a placeholder for OUT.
        if (mode == QLatin1String("t") || (mode == QLatin1String("o") && !procedure))
            continue;
        // Only a procedure gets here with mode "o", as a function's was skipped above. The NULL
        // holds the position and adds no bound value.
        if (mode == QLatin1String("o")) {
            args << QStringLiteral("NULL");
            continue;
        }
        QString text;
        if (n->SubItems().value(SubComposite) == QLatin1String("-1")) {
            // The attributes follow the order of the children. For 7 and an empty box the row
            // holds two casts, of :P1 bound to 7 and :P2 bound to NULL, and the whole is cast to
            // the composite type.
            QStringList parts;
            for (int c = 0; c < n->Count(); ++c)
                parts << valueOf(n->Child(c));
            text = QStringLiteral("CAST(ROW(") + parts.join(QStringLiteral(", ")) + QStringLiteral(") AS ")
                + n->data(0, RoleCast).toString() + QLatin1Char(')');
        } else {
            text = valueOf(n);
        }
        if (mode == QLatin1String("v"))
            text.prepend(QStringLiteral("VARIADIC "));
        args << text;
    }
    // Uses the names as the opener gave them, not the texts of the two boxes, which are altered
    // for display.
    st.sql = ddl::routineCallSQL({FSchema, FName}, args, procedure, FReturnsArray,
                                 qxNameCase());
    return st;
}

void TfrmExecProc::btnExecClick()
{
    qxui::WaitCursor wait;
    // The value being typed is still only in the edit box; without this the run would use the
    // node's older value.
    storeEditor();
    const ExecStatement st = MakeExecSQL();
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    if (frmMain && frmMain->stsMain)
        frmMain->stsMain->setPanelText(2, QStringLiteral("ストアドプログラム実行中..."));
    // Cleared before the run, so that after an error the RESULT line does not show the previous
    // run's values.
    FResultLines.clear();
    pg::Query q(&s->dbsMain);
    q.setSQL(st.sql);
    for (int i = 0; i < st.values.size(); ++i) {
        // Placeholders count from 1 and the list from 0, so values[0] goes to P1.
        pg::Param &p = q.paramByName(QStringLiteral("P") + QString::number(i + 1));
        if (st.values.at(i))
            p.setAsString(*st.values.at(i));
        else
            p.setNull();
    }
    // Kept until the output pane has been refreshed, so the pane is up to date behind either
    // message.
    QString error;
    try {
        q.open();
        ExecStatus = esEndComplite;
        // All fields of all rows go into one tab-separated line: the rows (1, a) and (2, b) give
        // 1, a, 2, b.
        QString line;
        for (q.first(); !q.eof(); q.next())
            for (int c = 0; c < q.fieldCount(); ++c) {
                if (!line.isEmpty())
                    line += QLatin1Char('\t');
                line += q.fields(c).asString();
            }
        FResultLines << line;
        q.close();
    } catch (const std::exception &e) {
        // Also reached when fetching fails after a successful open, and then replaces the status
        // set above.
        ExecStatus = esEndError;
        error = QString::fromUtf8(e.what());
    }
    ShowExecResult();
    if (!error.isEmpty())
        ShowMsg(error, MB_ICONERROR);
    else
        ShowMsg(QStringLiteral("プログラムを実行しました。"), MB_ICONINFORMATION);
    if (frmMain)
        frmMain->SetDefMessage();
}

// Lists the nodes from top to bottom. Argument lines repeat the values held in the tree; what the
// routine returned stands on the RESULT line alone. A composite argument has no line of its own,
// since its attributes follow with their full paths.
void TfrmExecProc::ShowExecResult()
{
    QStringList out{QStringLiteral("【 実行後パラメータ値 】")};
    for (QTreeWidgetItemIterator it(lstParam); *it; ++it) {
        auto *n = static_cast<TqxTreeNode *>(*it);
        if (n->data(0, RoleResult).toBool())
            out << ParamPathName(n) + QStringLiteral(" : ") + FResultLines.join(QString());
        else if (n->SubItems().value(SubComposite) != QLatin1String("-1"))
            out << ParamPathName(n) + QStringLiteral(" : ") + n->SubItems().value(SubValue);
    }
    txtOutput->setPlainText(out.join(QLatin1Char('\n')));
}

QString TfrmExecProc::ParamPathName(const TqxTreeNode *Node)
{
    auto textOf = [](const TqxTreeNode *n) { return n->Text().isEmpty() ? QStringLiteral("(i)") : n->Text(); };
    QString r = textOf(Node);
    for (const TqxTreeNode *p = Node->Parent(); p; p = p->Parent())
        r = textOf(p) + QLatin1Char('.') + r;
    // An unnamed attribute is joined without the dot: "arg.(i)" becomes "arg(i)".
    r.replace(QStringLiteral(".(i)"), QStringLiteral("(i)"));
    return r;
}

void TfrmExecProc::LoadWindowSize()
{
    TqxRegistry reg;
    if (!reg.OpenKey(qxRegistryKey + QStringLiteral("\\GUI\\EXECPROC"), true))
        return;
    // A maximized or minimized window keeps its state; the saved size is meant for the normal one.
    if (!isMaximized() && !isMinimized())
        resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    // -1 stands for no saved height and makes applyOutputHeight leave the split as build set it.
    FOutputHeight = reg.GetInteger(QStringLiteral("OutputHeight"), -1);
    reg.CloseKey();
    applyOutputHeight();
}

// The saved output height is applied once the splitter has been laid out
// (before the window is shown its height means nothing), and never so high
// that the parameter tree loses its rows: a height saved from a larger or
// maximized window would otherwise squeeze the tree to nothing.
void TfrmExecProc::applyOutputHeight()
{
    auto *split = qobject_cast<QSplitter *>(txtOutput->parentWidget());
    // While the splitter is invisible the height stays pending, and the Show or Resize event seen
    // by eventFilter tries again.
    if (!split || FOutputHeight < 0 || !split->isVisible())
        return;
    const int total = split->height() - split->handleWidth();
    if (total <= 0)
        return;
    // With 400 pixels to share, a saved 350 is cut to 200 and the tree keeps 200; a saved 150 is
    // used as it is and leaves 250.
    const int h = std::clamp(FOutputHeight, 0, total / 2);
    split->setSizes({total - h, h});
    // Applied once only; otherwise each later resize would undo the position the user dragged the
    // handle to.
    FOutputHeight = -1;
}

// The output height is written with the frame size, in the pixels applyOutputHeight later gives to
// the splitter.
void TfrmExecProc::SaveWindowSize()
{
    WriteWindowSettings(qxRegistryKey + QStringLiteral("\\GUI\\EXECPROC"), [this](TqxRegistry &reg) {
        WriteFrameSize(reg, this);
        reg.WriteInteger(QStringLiteral("OutputHeight"), txtOutput->height());
    });
}
