#include "sqltools/source/fsource.h"

#include "ddl/catalogpath.h"
#include "ddl/ddlscript.h"
#include "ddl/objectops.h"
#include "ddl/objectref.h"
#include "ddl/sqltools.h"
#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "data/fprint.h"
#include "shell/objectops/objectops.h"
#include "editors/frames/rcross.h"
#include "editors/frames/rgrant.h"
#include "editors/define/qxdefhelp.h"
#include "editors/define/qxdefine.h"
#include "platform/pg/pgerror.h"
#include "platform/pg/pgquery.h"
#include "sqltools/procexec/fexecproc.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/editor/qxsub_assist.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_objtype.h"
#include "core/sql/qxsub_text.h"
#include "core/sql/qxshownname.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxrunrecord.h"
#include "platform/text/qxtextfile.h"
#include "sqltools/source/fsample.h"
#include "sqltools/toolui/toolui.h"
#include "platform/base/objectkind.h"
#include "platform/ui/qxpagetabs.h"
#include "sqltext/sqllex.h"
#include "sqltext/sqlrename.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString lastSaveFolder;   // the folder of the last saved source, for this run

// A place of the editor's text: line and column (characters), 0-based.
struct TextPlace {
    int line = -1;
    int column = 0;
};

// The place reached from `from` after `text`.
TextPlace placeAfter(TextPlace from, QStringView text)
{
    const qsizetype breaks = text.count(QLatin1Char('\n'));
    if (breaks == 0)
        return {from.line, from.column + int(text.size())};
    return {from.line + int(breaks), int(text.size() - text.lastIndexOf(QLatin1Char('\n')) - 1)};
}

// The server counts the characters of a statement; the text counts UTF-16
// units, two for a character beyond the basic plane.
int charsToUtf16(const QString &text, int chars)
{
    int i = 0;
    for (; chars > 0 && i < text.size(); --chars)
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    return i;
}

QString connParam(TfrmObject *s, const char *name)
{
    return s ? s->dbsMain.param(QString::fromLatin1(name)) : QString();
}

QString captionOf(TfrmObject *s, ObjectKind::Code type, const QString &schema, const QString &name, const QString &params)
{
    const TRecParam p = MakeRecParam(connParam(s, "Server"), connParam(s, "Database"), schema, connParam(s, "Port"),
                                     connParam(s, "User_Name"), QString(), name, params, QString());
    return GetObjectTypeName(type) + QStringLiteral(" - ") + GetRecParamCaption(p, type == ObjectKind::Function ? 4 : 3, false);
}

// What tells the window of one overload from another's: every argument
// type with its schema, read by the oid whatever the session's search path
// (the server's argument text of two overloads reads alike under some path).
QString routineKey(TfrmObject *s, quint32 oid)
{
    if (!s)
        return QString();
    const ddl::SystemSearchPath path(s->dbsMain);
    return ddl::routineIdentity(s->dbsMain, oid, sqltext::NameCase::Quoted).arguments;
}

} // namespace

// ---- the window ----------------------------------------------------------------------

TfrmSource *TfrmSource::Create(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                               TOpenMode OpenMode, quint32 p_intOID)
{
    // one window per object: an open one comes to the front
    const QString key =
        ObjectType == ObjectKind::Function && !ObjectName.isEmpty() ? routineKey(AOwner, p_intOID) : QString();
    if (!ObjectName.isEmpty() && frmMain
        && frmMain->FindWindow(staticMetaObject, AOwner, TWindowObject::Routine(ObjectType, Schema, ObjectName, key), true))
        qxui::Abort();
    auto *w = new TfrmSource(AOwner, Schema, ObjectName, ObjectType, OpenMode, p_intOID);
    try {
        w->ShowDefine();
        if (!w->IsNew())
            w->ChangedIsNew();   // the caption with the argument list just read
    } catch (...) {
        // a window whose object cannot be read goes, with its frame
        w->TqxForm::SetModified(false);
        w->deleteLater();
        if (QWidget *frame = w->parentWidget())
            frame->deleteLater();
        throw;
    }
    w->show();
    return w;
}

TfrmSource::TfrmSource(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                       TOpenMode OpenMode, quint32 p_intOID)
    : TqxForm(AOwner)
{
    setObjectName(QStringLiteral("frmSource"));
    // one window class for two kinds: the topic follows the kind
    setProperty("HelpContext", ObjectType == ObjectKind::Type ? 11000 : 10900);
    SetOwnerForm(AOwner);
    SetObjType(ObjectType);
    L_intOID = p_intOID;
    FSchema = Schema;
    FName = ObjectName;
    build();
    FormCreated();
    CreateTaskButton();
    SetFormImage(this, ObjectType);
    FLoading = true;
    // the names as the opener read them; blanks at an end show in quotes
    SetPickedName(cmbSchema, Schema);
    txtName->setText(ShownName(ObjectName));
    FLoading = false;
    {
        const QSignalBlocker block(pagObject);
        pagObject->setCurrentWidget(OpenMode == omCross ? tabCross : OpenMode == omGrant ? tabGrant : tabSource);
    }
    FPage = pagObject->currentIndex();
    SetIsNew(ObjectName.isEmpty());
    ChangedIsNew();
}

TfrmSource::~TfrmSource() = default;

void TfrmSource::Register()
{
    RegisterScripts();
    // Completion on an empty place offers the arguments of the function an
    // existing function's window shows.
    CodeAssistFunctionOid = [](QWidget *host) -> quint32 {
        const auto *w = qobject_cast<const TfrmSource *>(host);
        if (!w || w->IsNew())
            return 0;
        const ObjectKind::Code t = w->ObjType();
        return t == ObjectKind::Procedure || t == ObjectKind::Function || t == ObjectKind::PackageBody ? w->L_intOID
                                                                                                         : 0;
    };
    for (ObjectKind::Code code : {ObjectKind::Function, ObjectKind::Type})
        RegisterOpenObject(code, [code](TfrmObject *Owner, const QString &Schema, const QString &ObjectName,
                                        TOpenMode OpenMode, int, quint32 p_intOID, const QString &) -> QWidget * {
            return Create(Owner, Schema, ObjectName, code, OpenMode, p_intOID);
        });
}

void TfrmSource::build()
{
    resize(760, 520);
    QVBoxLayout *layout = toolui::TopToolBar(this, tolMain);
    actCompile = qxui::newAction(this, "actCompile", QString::fromUtf8(qxwords::CreateCaption), 15);
    actExec = qxui::newAction(this, "actExec", QString::fromUtf8(qxwords::ExecuteCaption), 28);
    actOutput = qxui::newAction(this, "actOutput", QString::fromUtf8(qxwords::OutputPCaption), 36);
    actPrint = qxui::newAction(this, "actPrint", QString::fromUtf8(qxwords::PrintCaption), 98);
    actSave = qxui::newAction(this, "actSave", QString::fromUtf8(qxwords::SaveFileCaption), 18);
    actDelete = qxui::newAction(this, "actDelete", QString::fromUtf8(qxwords::DeleteCaption), 41);
    actRefresh = qxui::newAction(this, "actRefresh", QString::fromUtf8(qxwords::RevertCaption), 16);
    actExit = qxui::newAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    actSample = qxui::newAction(this, "actSample", QStringLiteral("サンプル"), 99);
    tolMain->addActions({actCompile, actExec, actOutput, actDelete, actRefresh, actExit});
    toolui::PopupAction(tolMain, actOutput, {actPrint, actSave});
    tolMain->addSeparator();
    pnlName = new QWidget(tolMain);
    auto *nl = new QHBoxLayout(pnlName);
    nl->setContentsMargins(4, 0, 4, 0);
    nl->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), pnlName));
    cmbSchema = new TNameBox(pnlName, TNameBox::Keys::Plain);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->setEditable(true);
    cmbSchema->setMaxVisibleItems(20);
    cmbSchema->setMinimumWidth(120);
    nl->addWidget(cmbSchema);
    nl->addWidget(new QLabel(QString::fromUtf8(qxwords::Name), pnlName));
    txtName = new QLineEdit(pnlName);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMinimumWidth(160);
    nl->addWidget(txtName);
    tolMain->addWidget(pnlName);
    tolMain->addSeparator();
    tolMain->addAction(actSample);

    pagObject = new QTabWidget(this);
    qxui::PageTabsLast(pagObject, this);
    pagObject->setObjectName(QStringLiteral("pagObject"));
    tabSource = new QWidget;
    tabSource->setObjectName(QStringLiteral("tabSource"));
    auto *sl = new QVBoxLayout(tabSource);
    sl->setContentsMargins(0, 0, 0, 0);
    txtSource = new TqxMemo(tabSource);
    txtSource->setObjectName(QStringLiteral("txtSource"));
    sl->addWidget(txtSource);
    pagObject->addTab(tabSource, QString::fromUtf8(qxwords::Source));
    tabGrant = new QWidget;
    tabGrant->setObjectName(QStringLiteral("tabGrant"));
    auto *gl = new QVBoxLayout(tabGrant);
    gl->setContentsMargins(0, 0, 0, 0);
    fraGrant = new TfraGrant(tabGrant);
    fraGrant->setObjectName(QStringLiteral("fraGrant"));
    gl->addWidget(fraGrant);
    pagObject->addTab(tabGrant, QString::fromUtf8(qxwords::Privileges));
    tabCross = new QWidget;
    tabCross->setObjectName(QStringLiteral("tabCross"));
    auto *cl = new QVBoxLayout(tabCross);
    cl->setContentsMargins(0, 0, 0, 0);
    fraCross = new TfraCross(tabCross);
    fraCross->setObjectName(QStringLiteral("fraCross"));
    cl->addWidget(fraCross);
    pagObject->addTab(tabCross, QString::fromUtf8(qxwords::CrossReference));
    layout->addWidget(pagObject, 1);

    const auto on = [this](QAction *a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [f] { qxui::guarded(f); });
    };
    on(actCompile, [this] { Compile(this); });
    on(actExec, [this] { actExecExecute(); });
    on(actPrint, [this] { actPrintExecute(); });
    on(actSave, [this] { actSaveExecute(); });
    on(actDelete, [this] { actDeleteExecute(); });
    on(actRefresh, [this] { Reload(this); });
    on(actSample, [this] { actSampleExecute(); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(txtSource, &QsciScintilla::textChanged, this, [this] {
        if (FLoading)
            return;
        FTextEdited = true;
        SetModified(true);
    });
    connect(txtName, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    connect(cmbSchema, &QComboBox::editTextChanged, this, [this] {
        if (!FLoading)
            SetModified(true);
    });
    connect(pagObject, &QTabWidget::currentChanged, this, [this](int index) { pageChanging(index); });
    cmbSchema->installEventFilter(this);
    if (cmbSchema->Editor())
        cmbSchema->Editor()->installEventFilter(this);
    txtName->installEventFilter(this);
}

bool TfrmSource::eventFilter(QObject *o, QEvent *e)
{
    const bool schema = o == cmbSchema || (cmbSchema && o == cmbSchema->Editor());
    if (e->type() == QEvent::FocusIn) {
        if (schema) {
            FSchemaOnEnter = Schema();
            // the list holds the session's schemas
            if (cmbSchema->count() == 0 && OwnerForm()) {
                QStringList names;
                qxui::guarded([&] { OwnerForm()->GetSchemaInfo(names, false); });
                FLoading = true;
                SetNames(cmbSchema, names);
                FLoading = false;
            }
        } else if (o == txtName) {
            FNameOnEnter = ObjectName();
        }
    } else if (e->type() == QEvent::FocusOut) {
        if (schema && !cmbSchema->hasFocus() && !(cmbSchema->Editor() && cmbSchema->Editor()->hasFocus()))
            schemaExit();
        else if (o == txtName)
            nameExit();
    }
    return TqxForm::eventFilter(o, e);
}

// An existing object is the one the window was opened on, named as the
// catalog names it; a new one is named by what the boxes hold (a schema
// picked from the list whole; typed text without the blanks around it, a
// name written in double quotes being the name inside them).
QString TfrmSource::Schema() const
{
    return IsNew() ? PickedName(cmbSchema) : FSchema;
}

QString TfrmSource::ObjectName() const
{
    return IsNew() ? NameOfTyped(txtName->text()) : FName;
}

void TfrmSource::insertTemplate()
{
    if (!txtSource->text().trimmed().isEmpty() || ObjectName().isEmpty() || Schema().isEmpty())
        return;
    txtSource->setText(ddl::sourceTemplateLines(ObjectKind::Code(ObjType()), Schema(), ObjectName(), qxNameCase())
                           .join(QLatin1Char('\n')));
}

void TfrmSource::schemaExit()
{
    // A typed schema that names nothing renames nothing (the compile says why).
    if (!IsNew() || !TypedNameProblem(cmbSchema).isEmpty())
        return;
    if (txtSource->text().trimmed().isEmpty()) {
        insertTemplate();
    } else if (!FSchemaOnEnter.isEmpty() && FSchemaOnEnter != Schema()) {
        const QString text = sqltext::renameInCreateText(txtSource->text(), {FSchemaOnEnter, ObjectName()},
                                                     {Schema(), ObjectName()}, qxNameCase());
        if (text != txtSource->text())
            txtSource->setText(text);
    }
    FSchemaOnEnter = Schema();
}

void TfrmSource::nameExit()
{
    // A typed name that names nothing renames nothing (the compile says why).
    if (!IsNew() || !ReadTypedName(txtName->text()).ok())
        return;
    if (txtSource->text().trimmed().isEmpty()) {
        insertTemplate();
    } else if (!FNameOnEnter.isEmpty() && FNameOnEnter != ObjectName()) {
        const QString text = sqltext::renameInCreateText(txtSource->text(), {Schema(), FNameOnEnter},
                                                     {Schema(), ObjectName()}, qxNameCase());
        if (text != txtSource->text())
            txtSource->setText(text);
    }
    FNameOnEnter = ObjectName();
}

void TfrmSource::ChangedIsNew()
{
    if (IsNew()) {
        setWindowTitle(GetObjectTypeName(ObjType()) + QStringLiteral(" - 新規"));
        SetTaskCaption(QString::fromUtf8(qxwords::New));
        SetWindowObject(TWindowObject());
    } else {
        setWindowTitle(captionOf(OwnerForm(), ObjType(), Schema(), ObjectName(), L_strTypLst));
        SetTaskCaption(CaptionName(ObjectName()));
        SetWindowObject(TWindowObject::Routine(ObjType(), Schema(), ObjectName(), FWindowKey));
    }
    pnlName->setEnabled(IsNew());
    const bool typeGrants = ObjType() != ObjectKind::Type || (OwnerForm() && OwnerForm()->DBVer >= 90200);
    pagObject->setTabVisible(pagObject->indexOf(tabCross), !IsNew());
    pagObject->setTabVisible(pagObject->indexOf(tabGrant), !IsNew() && typeGrants);
    if (IsNew())
        txtName->setFocus();
    updateActions();
}

void TfrmSource::SetModified(bool Value)
{
    TqxForm::SetModified(Value);
    updateActions();
}

bool TfrmSource::MayChangeObject() const
{
    return IsNew() || !ddl::isSystemSchema(Schema());
}

void TfrmSource::updateActions()
{
    if (!actCompile)
        return;
    const bool readOnly = (ObjType() == ObjectKind::Type && FType.kind == QLatin1Char('m') && !IsNew())
        || !MayChangeObject();
    const bool settled = !IsNew() && !Modified();
    actCompile->setEnabled(!readOnly);
    actExec->setEnabled(ObjType() == ObjectKind::Function && settled && FFunction.kind != QLatin1Char('a'));
    actExec->setVisible(ObjType() == ObjectKind::Function);
    actOutput->setEnabled(settled);
    actPrint->setEnabled(settled);
    actSave->setEnabled(settled);
    actDelete->setEnabled(!IsNew() && MayChangeObject());
}

QStringList TfrmSource::GetSourceCreate()
{
    TfrmObject *s = OwnerForm();
    if (IsNew() || !s)
        return {};
    const QString prefix = sqltext::quoteCatalogIdent(Schema(), qxNameCase()) + QLatin1Char('.');
    QStringList lines;
    if (ObjType() == ObjectKind::Function) {
        FFunction = ddl::loadFunctionDef(s->dbsMain, L_intOID);
        if (!FFunction.found) {
            ShowMsg(QString::fromUtf8(qxwords::DefinitionUnreadable), MB_ICONERROR);
            qxui::Abort();
        }
        L_intOID = FFunction.oid;
        L_strTypLst = FFunction.identityArguments;
        FWindowKey = routineKey(s, L_intOID);
        // the server's own text, unchanged
        if (FFunction.kind == QLatin1Char('a')) {
            lines = ddl::functionCreateLines(FFunction, prefix, qxNameCase(), s->dbsMain.serverVersion() >= 120000);
        } else {
            QString text = FFunction.definition;
            while (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            lines = text.split(QLatin1Char('\n'));
        }
    } else {
        FType = ddl::loadTypeDef(s->dbsMain, Schema(), ObjectName());
        if (!FType.found) {
            ShowMsg(QString::fromUtf8(qxwords::DefinitionUnreadable), MB_ICONERROR);
            qxui::Abort();
        }
        L_strDataType = QString(FType.kind);
        lines = ddl::typeCreateLines(FType, prefix, qxNameCase());
    }
    lines << QStringLiteral(";");
    return lines;
}

void TfrmSource::ShowDefine()
{
    qxui::WaitCursor wait;
    FLoading = true;
    struct Done {
        TfrmSource *w;
        ~Done() { w->FLoading = false; }
    } done{this};
    txtSource->setText(GetSourceCreate().join(QLatin1Char('\n')));
    txtSource->setModified(false);
    txtSource->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    txtSource->setCursorPosition(0, 0);
    FTextEdited = false;
    const bool readOnly = (ObjType() == ObjectKind::Type && FType.kind == QLatin1Char('m') && !IsNew())
        || !MayChangeObject();
    txtSource->setReadOnly(readOnly);
    const bool typeGrants = ObjType() == ObjectKind::Type && OwnerForm() && OwnerForm()->DBVer >= 90200;
    if (!IsNew() && (pagObject->currentWidget() == tabGrant || typeGrants))
        showGrants();
    if (!IsNew() && pagObject->currentWidget() == tabCross)
        fraCross->ShowData(Schema(), ObjectName(), QString(), ObjType() == ObjectKind::Function ? L_strTypLst : QString(),
                           ObjType() == ObjectKind::Function ? L_intOID : 0);
    TqxForm::SetModified(false);
    updateActions();
}

ddl::RoutineIdentity TfrmSource::routineNow() const
{
    TfrmObject *s = OwnerForm();
    ddl::RoutineIdentity routine;
    if (s) {
        // read whatever the session's search path makes of a bare type name
        const ddl::SystemSearchPath path(s->dbsMain);
        routine = ddl::routineIdentity(s->dbsMain, L_intOID, qxNameCase());
    }
    if (!routine.found)
        throw qxui::Error(GetObjectTypeName(ObjType()) + QLatin1Char(' ') + ShownName(Schema()) + QLatin1Char('.')
                          + ShownName(ObjectName()) + QString::fromUtf8(qxwords::DoesNotExist));
    return routine;
}

void TfrmSource::showGrants()
{
    // The privilege statements name a function by the argument types of its
    // oid, each with its schema: the text the server wrote when the window
    // opened reads as another overload once the search path changes.
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    // (a procedure is addressed as PROCEDURE: the server refuses FUNCTION)
    ddl::RoutineIdentity routine;
    if (ObjType() == ObjectKind::Function)
        routine = routineNow();
    const QString arguments = ObjType() == ObjectKind::Function ? routine.arguments : L_strTypLst;
    // the privileges read whatever the session's search path
    const ddl::SystemSearchPath path(s->dbsMain);
    fraGrant->ShowData(Schema(), ObjectName(), L_intOID, arguments, L_strDataType, routine.kind);
}

void TfrmSource::pageChanging(int index)
{
    if (FLoading || index == FPage)
        return;
    if (Modified()) {
        const int answer = ShowMsg(QString::fromUtf8(qxwords::ChangedCompile),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES)
            Compile(this);
        else if (answer == IDNO)
            TqxForm::SetModified(false);
        if (answer == IDCANCEL || Modified()) {
            const QSignalBlocker block(pagObject);
            pagObject->setCurrentIndex(FPage);
            return;
        }
    }
    FPage = index;
    qxui::guarded([this] { ShowDefine(); });
}

void TfrmSource::Reload(QObject *)
{
    if (Modified()
        && ShowMsg(QString::fromUtf8(qxwords::RevertAllChanges), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ShowDefine();
}

bool TfrmSource::refuseTypedNames()
{
    if (!IsNew())
        return false;
    return RefuseTypedName(cmbSchema) || RefuseTypedName(txtName);
}

void TfrmSource::Compile(QObject *)
{
    if (!MayChangeObject())
        return;
    // a typed schema or name is read by the one rule: one that names
    // nothing is refused with the reason before anything is sent
    if (refuseTypedNames())
        return;
    // what leaving the fields does (the template, the renaming) comes first
    schemaExit();
    nameExit();
    if (ObjectName().isEmpty()) {
        ShowMsg(QString::fromUtf8(qxwords::EnterName), MB_ICONWARNING);
        txtName->setFocus();
        return;
    }
    // a new object's schema typed that names nothing (an unclosed quote ...)
    // is said as such rather than read as no schema
    if (IsNew() && RefuseNoName(cmbSchema, QString()))
        return;
    if (Schema().isEmpty()) {
        ShowMsg(QString::fromUtf8(qxwords::EnterSchemaName), MB_ICONWARNING);
        cmbSchema->setFocus();
        return;
    }
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    if (!IsNew())
        s->SaveBeforeSource(Schema(), ObjectName(), ObjType(), L_intOID, QString());

    const bool type = ObjType() == ObjectKind::Type;
    // An aggregate cannot be replaced before server 12 (no CREATE OR
    // REPLACE AGGREGATE): there it is made again as a type is.
    const bool aggregateRemade =
        !type && !IsNew() && FFunction.kind == QLatin1Char('a') && s->dbsMain.serverVersion() < 120000;
    const bool runText = (!type && !aggregateRemade) || IsNew() || FTextEdited;
    // An existing type (or such an aggregate) whose text was changed is
    // dropped and made again from the text: what hangs on it (its comments,
    // owner and privileges) is read inside the run's transaction, just
    // before the DROP, never taken from what the window read earlier.
    const bool remake = (type || aggregateRemade) && !IsNew() && FTextEdited;
    const QString prefix = sqltext::quoteCatalogIdent(Schema(), qxNameCase()) + QLatin1Char('.');
    // The statements with the place of the editor each begins at (line -1:
    // not the editor's).
    QStringList statements;
    QVector<TextPlace> startAt;
    if (runText) {
        // the text goes as it stands, line ends included
        QStringList script = txtSource->text().split(QLatin1Char('\n'));
        const bool standardStrings = s->dbsMain.standardConformingStrings();
        int line = 0;
        while (!script.isEmpty()) {
            const int before = int(script.size());
            QString st = ddl::takeStatement(script);
            const int taken = before - int(script.size());
            if (!st.trimmed().isEmpty()) {
                st.chop(1);   // the line end takeStatement puts after the last line
                // Statements between two ";" lines go one by one, each as it
                // stands in the text (together they are the text, byte for
                // byte): a failure is then known by its statement, and the
                // place the server names in it by its line and column.
                const QVector<pg::SqlStatement> pieces = pg::splitSqlStatements(st, standardStrings);
                int from = 0;
                for (qsizetype k = 0; k < pieces.size() || (k == 0 && pieces.isEmpty()); ++k) {
                    const pg::SqlStatement &piece = pieces.isEmpty() ? pg::SqlStatement{} : pieces.at(k);
                    const int end = k + 1 < pieces.size() ? piece.pos + piece.len + (piece.terminated ? 1 : 0)
                                                          : int(st.size());
                    statements << st.mid(from, end - from);
                    startAt << placeAfter(TextPlace{line, 0}, QStringView(st).left(from));
                    from = end;
                }
            }
            line += taken;
        }
    }
    auto add = [&](const QStringList &script) {
        for (const QString &st : ddl::splitScript(script)) {
            statements << st;
            startAt << TextPlace{};
        }
    };
    auto privileges = [&] {
        QStringList grants;
        if (remake && type && s->DBVer >= 90200)
            fraGrant->GetSourceReregist(grants);
        else
            fraGrant->GetSource(grants);
        return grants;
    };
    QStringList grants;
    if (!IsNew() && !remake) {
        grants = privileges();
        add(grants);
    } else if (remake && !type) {
        // the changes made on the privileges page, given after what the
        // aggregate had
        grants = privileges();
    }
    quint32 remadeOid = 0;   // the aggregate made in the place of the window's

    pg::Connection &conn = s->dbsMain;
    conn.startTransaction();
    int failed = -1;
    int ended = 0;   // statements the server ended well
    QString step;    // what failed when it was no statement of the list
    bool madeFunction = true;
    auto run = [&] {
        for (int i = ended; i < statements.size(); ++i) {
            failed = i;
            s->ExecuteSQL(statements.at(i));
            ended = i + 1;
        }
        failed = -1;
    };
    try {
        ddl::TypeDef before;
        if (remake && type) {
            before = ddl::loadTypeDef(conn, Schema(), ObjectName());
            if (!before.found)
                throw qxui::Error(GetObjectTypeName(ObjType()) + QLatin1Char(' ') + ShownName(Schema()) + QLatin1Char('.')
                                  + ShownName(ObjectName()) + QString::fromUtf8(qxwords::DoesNotExist));
            // the text was made from the type as the window read it: on a
            // type changed since, the DROP would undo what others did
            if (ddl::typeCreateLines(before, prefix, qxNameCase()) != ddl::typeCreateLines(FType, prefix, qxNameCase())) {
                conn.rollback();
                ShowMsg(QStringLiteral("画面を開いた後に型の定義が変更されています。") + QStringLiteral("\r\n")
                            + QString::fromUtf8(qxwords::RefreshThenChange),
                        MB_ICONWARNING);
                return;
            }
            statements.prepend(ddl::typeDropSQL(before, false, qxNameCase()));
            startAt.prepend(TextPlace{});
            // the privileges given again below are the ones it holds now
            if (s->DBVer >= 90200)
                showGrants();
        }
        ddl::FunctionDef routineBefore;
        ddl::ObjectAcl aclBefore;
        if (remake && !type) {
            routineBefore = ddl::loadFunctionDef(conn, L_intOID);
            if (!routineBefore.found)
                throw qxui::Error(GetObjectTypeName(ObjType()) + QLatin1Char(' ') + ShownName(Schema()) + QLatin1Char('.')
                                  + ShownName(ObjectName()) + QString::fromUtf8(qxwords::DoesNotExist));
            // the text was made from the aggregate as the window read it
            if (ddl::functionCreateLines(routineBefore, prefix, qxNameCase())
                != ddl::functionCreateLines(FFunction, prefix, qxNameCase())) {
                conn.rollback();
                ShowMsg(QStringLiteral("画面を開いた後に集約関数の定義が変更されています。") + QStringLiteral("\r\n")
                            + QString::fromUtf8(qxwords::RefreshThenChange),
                        MB_ICONWARNING);
                return;
            }
            aclBefore = ddl::loadObjectAcl(conn, ObjectKind::Function, Schema(), ObjectName(), L_intOID);
            statements.prepend(ddl::functionDropSQL(ddl::identityDef(routineNow()), false, qxNameCase()));
            startAt.prepend(TextPlace{});
        }
        // The routines the text's OR REPLACE may take the place of: the
        // window's own function is meant to be; any other only when the
        // user says so (a new function's window is meant to make one).
        ddl::RoutineVersions named =
            type ? ddl::RoutineVersions() : ddl::routinesNamedBy(conn, txtSource->text());
        run();
        if (remake && !type) {
            // the aggregate of the same name and arguments the text made
            // takes what the dropped one had; a text that made another one
            // instead is told below, as for a function
            for (const ddl::FunctionDef &d : ddl::loadFunctionDefsByName(conn, {{Schema(), ObjectName()}}))
                if (d.kind == QLatin1Char('a') && d.identityArguments == routineBefore.identityArguments
                    && !named.oids.contains(d.oid))
                    remadeOid = d.oid;
            if (remadeOid) {
                named.oids << remadeOid;
                step = GetObjectTypeName(ObjType()) + QLatin1Char(' ') + ShownName(Schema()) + QLatin1Char('.')
                     + ShownName(ObjectName());
                const ddl::FunctionDef made = ddl::loadFunctionDef(conn, remadeOid);
                const ddl::RoutineIdentity identity = ddl::routineIdentity(conn, remadeOid, qxNameCase());
                if (!made.found || !identity.found)
                    throw qxui::Error(step + QString::fromUtf8(qxwords::DoesNotExist));
                step.clear();
                add(ddl::routineKeepSQL(made.comment.isEmpty() ? routineBefore.comment : QString(), aclBefore, identity,
                                        qxNameCase()));
                add(grants);
                run();
            }
        } else if (remake) {
            // what the DROP took and the new text does not make again; the
            // privileges start from a fresh type's defaults, which let
            // PUBLIC use it
            step = GetObjectTypeName(ObjType()) + QLatin1Char(' ') + ShownName(Schema()) + QLatin1Char('.')
                 + ShownName(ObjectName());
            const ddl::TypeDef made = ddl::loadTypeDef(conn, Schema(), ObjectName());
            if (!made.found)
                throw qxui::Error(step + QString::fromUtf8(qxwords::DoesNotExist));
            step.clear();
            add(ddl::typeKeepSQL(before, made, prefix, qxNameCase()));
            grants = privileges();
            add(grants);
            run();
        }
        // An existing function's window compiles that function. A text that
        // made a routine instead (its argument types read as other types
        // under the session's search path, its header changed) would leave
        // the window's function as it was and a new one beside it: nothing
        // of the run stays, and the user is told why.
        if (!type && !IsNew()) {
            const QStringList made = ddl::routinesMade(conn, named);
            if (!made.isEmpty()) {
                conn.rollback();
                TRunRecord record;
                for (int i = 0; i < ended; ++i)
                    record.Done << TRunRecord::firstLine(statements.at(i));
                record.Undone = true;
                record.tellStatus();
                ShowMsg(QStringLiteral("この画面の関数ではなく、次の関数が新しく作成されるため、実行を取り消しました。")
                            + QStringLiteral("\r\n") + made.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")
                            + QStringLiteral("（引数の型名はセッションの検索パスで読まれます。型をスキーマ名付きで書いて下さい。）")
                            + QStringLiteral("\r\n\r\n") + record.text(),
                        MB_ICONWARNING);
                return;
            }
        }
        const QStringList replaced =
            ddl::routinesRewritten(conn, named, IsNew() ? 0 : remadeOid ? remadeOid : L_intOID);
        if (!replaced.isEmpty()
            && ShowMsg(QStringLiteral("次の関数は既に存在します。置き換えますか？") + QStringLiteral("\r\n")
                           + replaced.join(QStringLiteral("\r\n")),
                       MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2)
                != IDYES) {
            // nothing of the run stays; the window keeps the user's text
            conn.rollback();
            return;
        }
        // a new function's window stands for a function the run made (or
        // one it replaced, the user saying so): a text that made none
        // leaves it a new one with the text
        if (!type && IsNew())
            madeFunction = !replaced.isEmpty() || !ddl::routinesMade(conn, named).isEmpty();
        conn.commit();
    } catch (const std::exception &e) {
        conn.rollbackAfterFailure();
        // One record of what the server kept, for the message and the
        // status bar: statements that had ended before the failure are
        // undone with it.
        TRunRecord record;
        const auto firstLine = &TRunRecord::firstLine;
        for (int i = 0; i < ended; ++i)
            record.Done << firstLine(statements.at(i));
        if (failed < 0 && step.isEmpty() && ended > 0)
            step = QStringLiteral("COMMIT");
        if (failed >= 0)
            step = firstLine(statements.at(failed));
        record.noteError(step, e);
        for (int i = failed + 1; failed >= 0 && i < statements.size(); ++i)
            record.NotRun << firstLine(statements.at(i));
        record.Undone = !record.Done.isEmpty();
        record.tellStatus();
        // what was undone is told by the record, which names the failure
        // with the server's whole word
        QString text = record.Undone ? record.text() : qxui::exceptionText(e);
        // the place of the editor the server points at: the character it
        // names in the failed statement, or else that statement's start
        if (failed >= 0 && startAt.value(failed).line >= 0) {
            const QString &sent = statements.at(failed);
            const auto *pe = dynamic_cast<const pg::Error *>(&e);
            const int at = pe && pe->position() > 0 ? charsToUtf16(sent, pe->position() - 1)
                                                    : pg::splitSqlStatements(sent, conn.standardConformingStrings())
                                                          .value(0)
                                                          .pos;
            const TextPlace place = placeAfter(startAt.value(failed), QStringView(sent).left(at));
            text += QStringLiteral("\n\n(%1 行目 %2 列目)").arg(place.line + 1).arg(place.column + 1);
            txtSource->SetSelIndex(place.line, place.column);
            txtSource->ensureLineVisible(place.line);
        }
        ShowMsg(text, MB_ICONERROR);
        return;
    }
    if (remadeOid) {
        // the window stands for the aggregate made in the old one's place
        L_intOID = remadeOid;
        FWindowKey = routineKey(s, L_intOID);
    }
    TqxDefineForm::ShowCompiled(conn);
    if (IsNew() && ObjType() == ObjectKind::Function) {
        if (!madeFunction)
            return;
        TqxForm::SetModified(false);
        CloseWindow();
        return;
    }
    // a text that made no type of the window's name leaves the window a
    // new one with the user's text
    if (IsNew() && !ddl::loadTypeDef(s->dbsMain, Schema(), ObjectName()).found)
        return;
    s->SaveAfterSource(Schema(), ObjectName(), ObjType(), L_intOID, QString());
    TqxForm::SetModified(false);
    if (IsNew()) {
        // from now on the window stands for the type it made
        FSchema = Schema();
        FName = ObjectName();
        SetIsNew(false);
        ChangedIsNew();
    }
    FTextEdited = false;
    txtSource->setModified(false);
    if (type) {
        // the definition and privileges now on the server
        if (const ddl::TypeDef now = ddl::loadTypeDef(s->dbsMain, Schema(), ObjectName()); now.found)
            FType = now;
        if (s->DBVer >= 90200)
            showGrants();
    } else {
        // what the next compile compares with: the routine as it is now
        if (const ddl::FunctionDef now = ddl::loadFunctionDef(s->dbsMain, L_intOID); now.found)
            FFunction = now;
        if (!grants.isEmpty() || remadeOid)
            showGrants();
    }
    updateActions();
}

void TfrmSource::actDeleteExecute()
{
    if (!MayChangeObject())
        return;
    bool cascade = false;
    if (!qxdef::confirmDelete(&cascade))
        return;
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    // a function is the one of the window's oid, named as it is now; told
    // from the record of the drop, as every window's drop is
    qxdef::dropObject(s, ShownName(ObjectName()),
                      ObjType() == ObjectKind::Function
                          ? ddl::functionDropSQL(ddl::identityDef(routineNow()), cascade, qxNameCase())
                          : ddl::typeDropSQL(FType, cascade, qxNameCase()));
    TqxForm::SetModified(false);
    CloseWindow();
}

void TfrmSource::actSaveExecute()
{
    qxui::DialogRequest r;
    r.kind = qxui::DialogKind::SaveFile;
    r.fileName = lastSaveFolder + objops::SafeFileName(Schema() + QLatin1Char('.') + ObjectName() + QStringLiteral(".sql"));
    r.filter = QString::fromUtf8(qxwords::SqlFileFilter);
    r.parent = this;
    const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
    if (a.paths.isEmpty())
        return;
    qxtext::writeFileBytes(a.paths.first(), qxtext::encode(txtSource->text(), GetFileEncoding()));
    ShowMsg(QString::fromUtf8(qxwords::ScriptWritten), MB_ICONINFORMATION);
    lastSaveFolder = QFileInfo(a.paths.first()).absolutePath() + QLatin1Char('/');
}

void TfrmSource::actPrintExecute()
{
    const QString title = Schema() + QLatin1Char('.') + ObjectName();
    const QStringList lines = txtSource->text().split(QLatin1Char('\n'));
    TfrmPrint::ShowWindow(title, [title, lines] {
        TfrmPrint::BeginPrint();
        struct End {
            ~End() { TfrmPrint::EndPrint(); }
        } end;
        TfrmPrint::PrintSource(title, lines, true);
    });
}

void TfrmSource::actExecExecute()
{
    TfrmExecProc::Open(OwnerForm(), Schema(), ObjectName(), ObjectKind::Function, L_intOID);
}

void TfrmSource::actSampleExecute()
{
    TfrmSample::ShowWindow(this, ObjType());
}

void TfrmSource::LoadWindowSize()
{
    TqxRegistry reg;
    if (!reg.KeyExists(qxRegistryKey + QStringLiteral("\\GUI\\SOURCE"))
        || !reg.OpenKey(qxRegistryKey + QStringLiteral("\\GUI\\SOURCE"), false))
        return;
    if (!isMaximized() && !isMinimized())
        resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    reg.CloseKey();
}

void TfrmSource::SaveWindowSize()
{
    if (isMaximized() || isMinimized())
        return;
    WriteWindowSettings(qxRegistryKey + QStringLiteral("\\GUI\\SOURCE"),
                        [this](TqxRegistry &reg) { WriteFrameSize(reg, this); });
}
