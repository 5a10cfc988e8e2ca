// The scripts of functions and types without a window: the definition read
// (ahead by the script output, or on its own) and written by the DDL writer.
#include "sqltools/source/fsource.h"

#include "editors/define/qxdefine.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "ddl/function.h"
#include "platform/ui/qxexcept.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_text.h"
#include "ddl/scriptcache.h"
#include "ddl/type.h"
#include "platform/base/objectkind.h"

// Nothing reaches Stream before the definition is known to exist, so a missing object leaves it
// without a partial script. A function is looked up by p_intOID alone, and ObjectName is not read
// for it; each ObjectType other than Function takes the type path, where the oid is ignored.
void TfrmSource::GetScript(QWidget *AOwner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                           QIODevice *Stream, quint32 p_intOID)
{
    TfrmObject *session = SessionOf(AOwner);
    if (!session)
        qxui::Abort();
    // catalog names as the list read them, blanks at either end included
    const QString &schema = Schema;
    const QString prefix = SchemaPrefix(schema, session->SessionSchema(), smText);
    if (ObjectType == ObjectKind::Function) {
        // The pointer is null both when the session has no cache and when the cache does not hold
        // this oid; either way the definition is then read over the session's connection. The
        // result is copied into def, so writing no longer depends on the cache entry.
        const ddl::FunctionDef *held = session->ScriptCache ? session->ScriptCache->function(p_intOID) : nullptr;
        const ddl::FunctionDef def = held ? *held : ddl::loadFunctionDef(session->dbsMain, p_intOID);
        if (!def.found)
            qxui::Abort();
        TqxDefineForm::WriteScriptLines(
            ddl::functionCreateSQL(def, {prefix, ScriptOption.Grant}, qxNameCase()), Stream);
        return;
    }
    const QString &name = ObjectName;
    const ddl::TypeDef *held = session->ScriptCache ? session->ScriptCache->type(schema, name) : nullptr;
    const ddl::TypeDef def = held ? *held : ddl::loadTypeDef(session->dbsMain, schema, name);
    if (!def.found)
        qxui::Abort();
    TqxDefineForm::WriteScriptLines(ddl::typeCreateSQL(def, {prefix, ScriptOption.Grant}, qxNameCase()), Stream);
}

void TfrmSource::RegisterScripts()
{
    // The lambda takes code by value because it is called long after this loop variable is gone.
    for (ObjectKind::Code code : {ObjectKind::Function, ObjectKind::Type})
        RegisterOutputScript(code, [code](TfrmObject *Owner, const QString &Schema, const QString &ObjectName,
                                          QIODevice *Stream, const QString &, const QString &, quint32 p_intOID,
                                          const QString &) {
            TfrmSource::GetScript(Owner, Schema, ObjectName, code, Stream, p_intOID);
        });
}
