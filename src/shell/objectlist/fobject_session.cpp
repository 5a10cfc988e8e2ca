#include "shell/objectlist/fobject_session.h"

#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_sql.h"
#include "ddl/catalogpath.h"
#include "ddl/objectlist.h"
#include "core/sql/qxsub_text.h"
#include "ddl/role.h"
#include "core/qxsub.h"

#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/text/qxtextfile.h"
#include "platform/base/objectkind.h"
#include "core/ui/qxfocusreturn.h"
#include "shell/objectlist/fobject_host.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTimer>


namespace {

QHash<ObjectKind::Code, TOpenObjectProc> &openProcs()
{
    static QHash<ObjectKind::Code, TOpenObjectProc> procs;
    return procs;
}

QHash<ObjectKind::Code, TOutputScriptProc> &scriptProcs()
{
    static QHash<ObjectKind::Code, TOutputScriptProc> procs;
    return procs;
}

// Blanks and control characters off both ends.
QString trimControl(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

bool toIntStrict(const QString &s, int *v)
{
    bool ok = false;
    *v = s.toInt(&ok);
    return ok;
}

} // namespace

void RegisterOpenObject(ObjectKind::Code ObjectType, TOpenObjectProc Proc)
{
    openProcs().insert(ObjectType, std::move(Proc));
}

bool HasOpenObject(ObjectKind::Code ObjectType)
{
    ObjectKind::Code code = ObjectType;
    switch (ObjectType) {
    case ObjectKind::Users: code = ObjectKind::User; break;
    case ObjectKind::SessionSchema: code = ObjectKind::Schema; break;
    case ObjectKind::TablePartition: code = ObjectKind::Table; break;
    case ObjectKind::IndexPartition: code = ObjectKind::Index; break;
    default: break;
    }
    const auto it = openProcs().constFind(code);
    return it != openProcs().constEnd() && *it;
}

void RegisterOutputScript(ObjectKind::Code ObjectType, TOutputScriptProc Proc)
{
    scriptProcs().insert(ObjectType, std::move(Proc));
}

bool HasOutputScript(ObjectKind::Code ObjectType)
{
    const auto it = scriptProcs().constFind(ObjectType == ObjectKind::Users ? ObjectKind::User : ObjectType);
    return it != scriptProcs().constEnd() && *it;
}

TObjectSession::TObjectSession()
{
    for (pg::Query *q : {&qryExec, &qryObject, &qryObject2})
        q->setConnection(&dbsMain);
}

TObjectSession::~TObjectSession() = default;

// ---- lost connections -----------------------------------------------------------

void TObjectSession::EnableLossReport()
{
    dbsMain.setLostHandler([this](bool First) { return ReportConnectionLost(First); });
}

void TObjectSession::DisableLossReport()
{
    dbsMain.setLostHandler(nullptr);
}

bool TObjectSession::ReportConnectionLost(bool First)
{
    if (!First && *FLossAsked)
        return true;
    *FLossAsked = true;
    const QString who = QString::fromUtf8(qxwords::DatabasePrefix) + dbsMain.param(QStringLiteral("User_Name"))
        + QStringLiteral(" @ ") + dbsMain.param(QStringLiteral("Database")) + QStringLiteral(" ] ");
    // A COMMIT on its way when the connection went may have reached the
    // server or not; anything else open in the block is gone for certain.
    const QString lost = dbsMain.lostDuringCommit()
        ? QStringLiteral("との接続が COMMIT の完了を確認する前に失われました。\n"
                         "トランザクションがコミットされたかどうかは確認できません。")
        : QStringLiteral("との接続が失われました。\n開いていたトランザクションのコミットしていない作業は失われています。");
    const QString text = who + (First ? lost : QStringLiteral("には接続されていません。"))
        + QStringLiteral("\n\n同じ接続情報で再接続しますか？");
    {
        // The question may come in the middle of a busy loop: let the
        // answer through.
        qxui::BusyPause pause;
        if (qxui::Dialogs::message(text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::Yes)
            == QMessageBox::Yes) {
            try {
                Reconnect();
            } catch (const std::exception &e) {
                qxui::Dialogs::message(QStringLiteral("再接続できませんでした。\n") + QString::fromUtf8(e.what()),
                                       QMessageBox::Critical);
            }
        }
    }
    // Asked again only from the next command on.
    const std::weak_ptr<bool> asked = FLossAsked;
    if (qApp) {
        QTimer::singleShot(0, qApp, [asked] {
            if (const auto flag = asked.lock())
                *flag = false;
        });
    }
    return true;
}

void TObjectSession::Reconnect()
{
    dbsMain.connect();
    MYSID = dbsMain.backendPid();
    if (!qxOption.UpdateToCommit)
        dbsMain.beginBlock();
    const QString schema = dbsMain.param(QStringLiteral("MetaDefSchema"));
    if (!schema.isEmpty()) {
        try {
            dbsMain.execute(ddl::setSearchPathSQL(schema, qxNameCase()));
        } catch (const pg::Error &) {
            // The server's default search path stays, as at log-on.
        }
    }
}

// ---- server version --------------------------------------------------------

int TObjectSession::ParseDBVer(const QString &VersionText, bool *Linux)
{
    QString t = VersionText;
    const int at = t.indexOf(QLatin1String("PostgreSQL "));
    t = at >= 0 ? t.mid(at + 11) : t.mid(10);
    int cut;
    if (t.contains(QLatin1String("linux"))) {
        if (Linux)
            *Linux = true;
        cut = t.indexOf(QLatin1Char(' '));
    } else {
        if (Linux)
            *Linux = false;
        cut = t.indexOf(QLatin1Char(','));
    }
    if (cut < 0)
        return 999999;
    t = t.left(cut);
    int major, minor, patch;
    const int p1 = t.indexOf(QLatin1Char('.'));
    if (p1 < 0 || !toIntStrict(t.left(p1), &major))
        return 999999;
    t = t.mid(p1 + 1);
    const int p2 = t.indexOf(QLatin1Char('.'));
    if (p2 < 0 || !toIntStrict(t.left(p2), &minor))
        return 999999;
    if (!toIntStrict(t.mid(p2 + 1), &patch))
        return 999999;
    return major * 10000 + minor * 100 + patch;
}

void TObjectSession::ReadServerVersion()
{
    try {
        pg::Query *q = OpenSQL(ddl::serverVersionSQL());
        const QString text = q->eof() ? QString() : q->fields(0).asString();
        DBVer = ParseDBVer(text, &g_Linux_Ver);
        q->close();
    } catch (const pg::Error &) {
        // DBVer keeps 0: every version test then takes the older form.
    }
}

QString TObjectSession::VerStr(int Version, const QString &S1, const QString &S2) const
{
    return DBVer >= Version ? S1 : S2;
}

// ---- statements ---------------------------------------------------------------

// Runs what qryExec holds (opening a result or executing, by the
// statement's kind) and leaves the query closed either way.
void TObjectSession::RunExec()
{
    try {
        if (qryExec.isQueryCommand())
            qryExec.open();
        else
            qryExec.execSQL();
    } catch (...) {
        qryExec.close();
        throw;
    }
    qryExec.close();
}

void TObjectSession::ExecuteSQL(const QString &SQLText)
{
    qxui::WaitCursor wait;
    qryExec.close();
    qryExec.setParamCreation(false);
    qryExec.setSQL(SQLText);
    RunExec();
}

void TObjectSession::ExecuteSQL(const QString &SQLText, const QStringList &Values)
{
    qxui::WaitCursor wait;
    qryExec.close();
    qryExec.setParamCreation(true);
    qryExec.setSQL(SQLText);
    qryExec.clearParams();
    for (int i = 0; i < Values.size() && i < qryExec.paramCount(); ++i)
        qryExec.param(i).setAsString(Values[i]);
    RunExec();
}

void TObjectSession::ExecuteSQL(const QStringList &SQLText, bool IgnoreError)
{
    qxui::WaitCursor wait;
    QStringList chunk;
    auto runChunk = [&] {
        // the lines as they were, joined with LF: a line break inside a
        // literal or a body reaches the server as the user typed it
        const QString text = chunk.join(QLatin1Char('\n'));
        chunk.clear();
        if (trimControl(text).isEmpty())
            return;
        try {
            ExecuteSQL(text);
        } catch (const pg::Error &) {
            if (!IgnoreError)
                throw;
        }
    };
    for (const QString &line : SQLText) {
        if (trimControl(line) == QLatin1String(";"))
            runChunk();
        else
            chunk << line;
    }
    runChunk();
}

pg::Query *TObjectSession::OpenSQL(const QString &SQLText)
{
    qryExec.close();
    qryExec.setParamCreation(false);
    qryExec.setSQL(SQLText);
    qryExec.open();
    return &qryExec;
}

pg::Query *TObjectSession::OpenSQL(const QString &SQLText, const QStringList &Values)
{
    qryExec.close();
    qryExec.setParamCreation(true);
    qryExec.setSQL(SQLText);
    qryExec.clearParams();
    for (int i = 0; i < Values.size() && i < qryExec.paramCount(); ++i)
        qryExec.param(i).setAsString(Values[i]);
    qryExec.open();
    return &qryExec;
}

int TObjectSession::GetMySID()
{
    try {
        pg::Query *q = OpenSQL(ddl::backendPidSQL());
        const int pid = q->eof() ? 0 : q->fields(0).asInteger();
        q->close();
        return pid;
    } catch (...) {
        return -1;
    }
}

// ---- lookup lists ---------------------------------------------------------------

void TObjectSession::FillList(QStringList &ListData, const QString &SQLText, const QStringList &Values)
{
    qxui::WaitCursor wait;
    ListData.clear();
    pg::Query *q = Values.isEmpty() ? OpenSQL(SQLText) : OpenSQL(SQLText, Values);
    for (q->first(); !q->eof(); q->next())
        ListData << q->fields(0).asString();
    q->close();
}

void TObjectSession::GetUser(QStringList &ListData, bool AddPublic)
{
    FillList(ListData, ddl::loginRoleNamesSQL());
    if (AddPublic)
        ListData << QStringLiteral("public");
}

void TObjectSession::GetRole(QStringList &ListData)
{
    qxui::WaitCursor wait;
    ListData = ddl::loadNonLoginRoles(dbsMain);
}

void TObjectSession::GetTBS(QStringList &ListData)
{
    FillList(ListData, ddl::tablespaceNamesSQL());
}

void TObjectSession::GetSchemaInfo(QStringList &ListData, bool ObjList)
{
    FillList(ListData, ObjList ? ddl::schemaTreeSQL() : ddl::userSchemaNamesSQL());
}

bool TObjectSession::ReadLogonInfo(QStringList &Schemas, const QString &Schema)
{
    qxui::WaitCursor wait;
    Schemas.clear();
    // One round trip: the version text comes with every row of the list.
    // When the schema asked for exists under exactly that name, the same
    // statement makes it the search path (the scalar subquery runs once,
    // before the first row), so the log-on needs no SET of its own. The
    // server quotes the name as SET would store it (only where it must), so
    // the path reads back as after a SET.
    pg::Query *q = Schema.isEmpty() ? OpenSQL(ddl::logonSchemaTreeSQL(false))
                                    : OpenSQL(ddl::logonSchemaTreeSQL(true), {Schema});
    QString version;
    bool pathSet = false;
    for (q->first(); !q->eof(); q->next()) {
        Schemas << q->fields(0).asString();
        version = q->fields(1).asString();
        if (!Schema.isEmpty())
            pathSet = !q->fields(2).isNull();
    }
    q->close();
    DBVer = ParseDBVer(version, &g_Linux_Ver);
    return pathSet;
}

void TObjectSession::GetObject(QStringList &ListData, const QString &Schema, const QString &ObjectType)
{
    // the names of that schema only: no schema is no schema (not one named "%")
    const QString kind = ObjectType.trimmed().isEmpty() ? QStringLiteral("%") : ObjectType;
    const QString sql = ddl::objectNamesSQL(GetObjectTypeCode(kind));
    ListData.clear();
    if (sql.isEmpty())
        throw pg::Error::emptyStatement();
    FillList(ListData, sql, {Schema});
}

// ---- data type list ----------------------------------------------------------------

void TObjectSession::GetDataType(QStringList &ListData, ObjectKind::Code ObjType)
{
    Q_UNUSED(ObjType);
    qxui::WaitCursor wait;
    ListData.clear();
    pg::Query *q = OpenSQL(ddl::dataTypeListSQL());
    for (q->first(); !q->eof(); q->next()) {
        const QString t = q->fields(0).asString();
        if (PgPseudoTypes.contains(t))
            continue;
        if (PgTimeTypes.contains(t))
            ListData << GetDataTypeText(t, 6, qxNameCase());
        else
            ListData << t;
    }
}

// ---- opening objects and writing their scripts ---------------------------------------

QWidget *TObjectSession::OpenObject(ObjectKind::Code ObjectType, const QString &Schema, const QString &ObjectName,
                                    TOpenMode OpenMode, bool ShowRefObject, int DefTopRecord,
                                    quint32 p_intOID, const QString &p_strTblNm)
{
    Q_UNUSED(ShowRefObject);
    // Finish an edit pending in the active window first. A window that
    // opens takes the focus; when none opens (and none came to the front)
    // the focus goes back where it was.
    const TFocusReturn back;
    QMdiArea *area = SessionHost() ? SessionHost()->ChildArea() : nullptr;
    const QPointer<QMdiSubWindow> active = area ? area->activeSubWindow() : nullptr;
    auto giveBack = qScopeGuard([&] {
        if (area && area->activeSubWindow() == active)
            back.Restore();
    });
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    ObjectKind::Code code = ObjectType;
    QString name = ObjectName;
    switch (ObjectType) {
    case ObjectKind::Users: code = ObjectKind::User; break;
    case ObjectKind::SessionSchema: code = ObjectKind::Schema; break;
    case ObjectKind::TablePartition:
    case ObjectKind::IndexPartition:
        // A partition opens its table or index.
        code = ObjectType == ObjectKind::TablePartition ? ObjectKind::Table : ObjectKind::Index;
        name = ObjectName.contains(QLatin1Char('.')) ? ObjectName.section(QLatin1Char('.'), 0, 0) : QString();
        if (ObjectType == ObjectKind::TablePartition)
            DefTopRecord = 0;
        break;
    default: break;
    }
    const auto it = openProcs().constFind(code);
    if (it == openProcs().constEnd() || !*it)
        return nullptr;
    try {
        if (QWidget *w = (*it)(SessionForm(), Schema, name, OpenMode, DefTopRecord, p_intOID, p_strTblNm)) {
            giveBack.dismiss();
            return w;
        }
    } catch (...) {
    }
    return nullptr;
}

bool TObjectSession::OutputScript(ObjectKind::Code ObjectType, const QString &Schema, const QString &ObjectName,
                                  QIODevice *Stream, const QString &NewSchema,
                                  const QString &NewObjectName, quint32 p_intOID, const QString &p_strTblNm)
{
    const ObjectKind::Code code = ObjectType == ObjectKind::Users ? ObjectKind::User : ObjectType;
    const auto it = scriptProcs().constFind(code);
    if (it == scriptProcs().constEnd() || !*it)
        return false;
    try {
        (*it)(SessionForm(), Schema, ObjectName, Stream, NewSchema, NewObjectName, p_intOID, p_strTblNm);
    } catch (const qxui::EAbort &) {
        // A writer stops silently, before writing anything, where the object
        // is not there (any more); any other failure reaches the caller, so a
        // script that could not be read is never reported as written.
        return false;
    }
    return true;
}

// ---- DDL history files ----------------------------------------------------------------

void TObjectSession::SaveBeforeSource(const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                                      quint32 p_intOID, const QString &p_strTblNm)
{
    SaveSource(false, Schema, ObjectName, ObjectType, p_intOID, p_strTblNm);
}

void TObjectSession::SaveAfterSource(const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                                     quint32 p_intOID, const QString &p_strTblNm)
{
    // The change is made by now: a copy that cannot be written is reported
    // and the window goes on as after any change.
    try {
        SaveSource(true, Schema, ObjectName, ObjectType, p_intOID, p_strTblNm);
    } catch (const qxui::Error &e) {
        ShowMsg(e.message(), MB_ICONERROR);
    }
}

void TObjectSession::SaveSource(bool After, const QString &Schema, const QString &ObjectName,
                                ObjectKind::Code ObjectType, quint32 p_intOID, const QString &p_strTblNm)
{
    const TqxOption &o = qxOption;
    if (!(After ? o.SaveAfterSrc : o.SaveBeforeSrc))
        return;
    QString dir = After ? o.SaveAfterSrcDir : o.SaveBeforeSrcDir;
    if (dir.isEmpty())
        dir = SharedDataDir;
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    // Names made from object names are cleaned so the file stays in its folder.
    const QString folder = dir + RemoveFileNameChars(Schema) + QLatin1Char('/')
        + RemoveFileNameChars(GetObjectTypeName(ObjectType));
    QDir().mkpath(folder);

    QString base = ObjectName;
    const QString database = dbsMain.param(QStringLiteral("Database"));
    QString nameTable;
    for (const QString &line : ScriptOption.NameTable)
        if (line.section(QLatin1Char('='), 0, 0) == database)
            nameTable = line.section(QLatin1Char('='), 1);
    if (!nameTable.isEmpty()) {
        pg::Query *q = OpenSQL(ddl::scriptNameSQL(QuoteQualifiedName(nameTable, qxNameCase())),
            {Schema, ObjectName, GetObjectTypeName(ObjectType)});
        if (!q->eof())
            base = q->fields(0).asString();
        q->close();
    }
    base = RemoveFileNameChars(base);

    QString fileName;
    if (After ? o.SaveAfterSrcRenum : o.SaveBeforeSrcRenum) {
        int n = 0;
        for (; n < 100; ++n) {
            fileName = folder + QLatin1Char('/') + base + QLatin1Char('_')
                + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + QStringLiteral(".SQL");
            if (!QFileInfo::exists(fileName))
                break;
        }
        if (n == 100)
            fileName = folder + QLatin1Char('/') + base + QStringLiteral("_100.SQL");
    } else {
        fileName = folder + QLatin1Char('/') + base + QStringLiteral(".SQL");
    }

    if (After ? o.SaveAfterSrcDialog : o.SaveBeforeSrcDialog) {
        qxui::DialogRequest r;
        r.kind = qxui::DialogKind::SaveFile;
        r.text = After ? QStringLiteral("変更後ソースの保存") : QStringLiteral("変更前ソースの保存");
        r.filter = QStringLiteral("SQLファイル(*.sql);;テキストファイル(*.txt);;すべてのファイル(*.*)");
        r.directory = folder;
        r.fileName = fileName;
        const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
        if (a.paths.isEmpty())
            return;
        fileName = a.paths.first();
    }

    // The copy is made in memory and written in one checked piece: a copy
    // that cannot reach the disk whole (a full disk, a size limit) leaves no
    // file cut short and whatever stood under its name as it was; for the
    // copy kept before a change the error stops the change.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    if (After ? o.SaveAfterSrcHead : o.SaveBeforeSrcHead) {
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale loc;
        const QString head = QStringLiteral("-- ") + loc.toString(now.date(), QLocale::ShortFormat)
            + QLatin1Char(' ') + loc.toString(now.time(), QLocale::LongFormat)
            + (After ? QStringLiteral(" 変更後ソース") : QStringLiteral(" 変更前ソース"))
            + QStringLiteral("\r\n");
        // The header is written in the same encoding as the DDL after it.
        file.write(qxtext::encode(head, GetFileEncoding()));
    }
    OutputScript(ObjectType, Schema, ObjectName, &file, QString(), QString(), p_intOID, p_strTblNm);
    file.close();
    try {
        qxtext::writeFileBytes(fileName, file.data());
    } catch (const qxtext::FileError &e) {
        throw qxui::Error(e.message() + QStringLiteral("\n\n")
                          + (After ? QStringLiteral("変更後ソースは保存されていません。")
                                   : QStringLiteral("変更前ソースを保存できないため、実行を中止しました。")));
    }
}
