#pragma once
// The services of one database session, which the object list window owns
// and every child window of that session calls: run a statement, open a
// query, the lookup lists, the server version, the DDL history files, and
// the dispatch that opens an object's window or writes its script.
//
// All statement services share the one query qryExec: a result returned by
// OpenSQL stays valid only until the session's next service call.

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "core/options/qxsub_option.h"
#include "platform/base/objectkind.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
namespace ddl { class ScriptCache; }
class QWidget;
class TfrmObject;

// What a child-window library registers at start-up for an object kind:
// the window that opens the object, and the writer of its DDL script.
using TOpenObjectProc = std::function<QWidget *(TfrmObject *Owner, const QString &Schema,
                                                const QString &ObjectName, TOpenMode OpenMode,
                                                int DefTopRecord, quint32 p_intOID,
                                                const QString &p_strTblNm)>;
using TOutputScriptProc = std::function<void(TfrmObject *Owner, const QString &Schema,
                                             const QString &ObjectName, QIODevice *Stream,
                                             const QString &NewSchema, const QString &NewObjectName,
                                             quint32 p_intOID, const QString &p_strTblNm)>;
// Kinds: User, Schema, Table, Index, View, Procedure, Function, Type,
// Trigger, Sequence, Constraint, Role, Tablespace, Rule. The session maps
// Users, SessionSchema, TablePartition and IndexPartition onto these.
void RegisterOpenObject(ObjectKind::Code ObjectType, TOpenObjectProc Proc);
void RegisterOutputScript(ObjectKind::Code ObjectType, TOutputScriptProc Proc);
// Whether a window is registered that opens objects of that code.
bool HasOpenObject(ObjectKind::Code ObjectType);
// Whether a script writer is registered for objects of that code.
bool HasOutputScript(ObjectKind::Code ObjectType);

class TObjectSession
{
public:
    TObjectSession();
    virtual ~TObjectSession();

    pg::Connection dbsMain;
    pg::Query qryExec;
    pg::Query qryObject;
    pg::Query qryObject2;

    QString DBName;
    int DBVer = 0;
    // Definitions read ahead for the script output running now (the script
    // writers look there first); null outside such a run.
    ddl::ScriptCache *ScriptCache = nullptr;
    bool g_Linux_Ver = false;
    int MYSID = 0;
    int Disp = 0;
    bool DBAMODE = false;

    // Server version text -> major * 10000 + minor * 100 + patch; 999999 when
    // the text cannot be read that way. Linux tells whether it holds "linux".
    static int ParseDBVer(const QString &VersionText, bool *Linux);
    // Reads "SELECT version()" into DBVer and g_Linux_Ver (DBVer 0 when the
    // query fails).
    void ReadServerVersion();
    // What the log-on reads in one statement: the server version (as
    // ReadServerVersion) and the schemas of the object list's tree (as
    // GetSchemaInfo(Schemas, true)).
    // Reads the schema list and the server version; with a schema given that
    // exists under exactly that name, also makes it the search path and says so.
    bool ReadLogonInfo(QStringList &Schemas, const QString &Schema = QString());

    void ExecuteSQL(const QString &SQLText);
    void ExecuteSQL(const QString &SQLText, const QStringList &Values);
    void ExecuteSQL(const QStringList &SQLText, bool IgnoreError);
    pg::Query *OpenSQL(const QString &SQLText);
    pg::Query *OpenSQL(const QString &SQLText, const QStringList &Values);

    int GetMySID();
    void GetUser(QStringList &ListData, bool AddPublic);
    void GetRole(QStringList &ListData);
    void GetTBS(QStringList &ListData);
    void GetSchemaInfo(QStringList &ListData, bool ObjList);
    void GetObject(QStringList &ListData, const QString &Schema, const QString &ObjectType);
    void GetDataType(QStringList &ListData, ObjectKind::Code ObjType);
    QString VerStr(int Version, const QString &S1, const QString &S2) const;

    // A lost connection: from now on the session says so when the loss is
    // found (the open transaction's work is gone) and when it is used again,
    // offering each time to log on again with the same parameters. Its
    // windows stay open either way.
    void EnableLossReport();
    void DisableLossReport();
    // Logs on again with the session's parameters and restores what the
    // log-on set up: the backend id, the open block (auto-commit off) and
    // the search path.
    void Reconnect();

    QWidget *OpenObject(ObjectKind::Code ObjectType, const QString &Schema, const QString &ObjectName,
                        TOpenMode OpenMode, bool ShowRefObject, int DefTopRecord, quint32 p_intOID,
                        const QString &p_strTblNm);
    // Writes the object's script to Stream. False when its writer wrote
    // nothing and stopped silently (the object is no longer there); any other
    // failure is thrown.
    bool OutputScript(ObjectKind::Code ObjectType, const QString &Schema, const QString &ObjectName,
                      QIODevice *Stream, const QString &NewSchema, const QString &NewObjectName,
                      quint32 p_intOID, const QString &p_strTblNm);

    void SaveBeforeSource(const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                          quint32 p_intOID, const QString &p_strTblNm);
    void SaveAfterSource(const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                         quint32 p_intOID, const QString &p_strTblNm);

protected:
    // The object list window that this session is (for the dispatch).
    virtual TfrmObject *SessionForm() = 0;

private:
    bool ReportConnectionLost(bool First);
    void RunExec();
    void FillList(QStringList &ListData, const QString &SQLText, const QStringList &Values = {});
    void SaveSource(bool After, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                    quint32 p_intOID, const QString &p_strTblNm);

    // Set while the loss has been reported in the current turn of the
    // event loop, so one command that fails several times asks once.
    std::shared_ptr<bool> FLossAsked = std::make_shared<bool>(false);
};
