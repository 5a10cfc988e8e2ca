/*
 * Connects four object kinds with their editor windows and script writers, by registering small
 * lambdas under each kind. The lambdas adapt one common signature to the differing Create and
 * GetScript functions, and the parameters left unnamed are the ones an editor does not take.
 * Nothing opens or is written here; that happens when a registered lambda is called.
 */
#include "editors/keyed_register.h"

#include "editors/constraint/fconst.h"
#include "shell/objectlist/fobject_session.h"
#include "editors/index/findex.h"
#include "editors/rule/frule.h"
#include "editors/trigger/ftrigger.h"
#include "platform/base/objectkind.h"

void RegisterKeyedEditors()
{
    // The table name goes along for a new index, whose window picks it in the table box.
    RegisterOpenObject(ObjectKind::Index, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                              int, quint32, const QString &p_strTblNm) -> QWidget * {
        return TfrmIndex::Create(Owner, Schema, ObjectName, OpenMode, p_strTblNm);
    });
    // The table name is not passed on: in PostgreSQL an index name is unique within its schema, so
    // schema and name are enough.
    RegisterOutputScript(ObjectKind::Index, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                                const QString &, const QString &, quint32, const QString &) {
        TfrmIndex::GetScript(Owner, Schema, ObjectName, Stream);
    });
    // TfrmConst::Create takes no open mode, so that parameter stays unnamed.
    RegisterOpenObject(ObjectKind::Constraint, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, TOpenMode, int, quint32,
                              const QString &p_strTblNm) -> QWidget * {
        return TfrmConst::Create(Owner, Schema, ObjectName, p_strTblNm);
    });
    // A constraint's name need not be unique within the schema, so the table name is needed to
    // tell which one is meant. The same holds for triggers and rules below.
    RegisterOutputScript(ObjectKind::Constraint, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                                const QString &, const QString &, quint32, const QString &p_strTblNm) {
        TfrmConst::GetScript(Owner, Schema, ObjectName, Stream, p_strTblNm);
    });
    RegisterOpenObject(ObjectKind::Trigger, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                              int, quint32, const QString &p_strTblNm) -> QWidget * {
        return TfrmTrigger::Create(Owner, Schema, ObjectName, OpenMode, p_strTblNm);
    });
    RegisterOutputScript(ObjectKind::Trigger, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                                const QString &, const QString &, quint32, const QString &p_strTblNm) {
        TfrmTrigger::GetScript(Owner, Schema, ObjectName, Stream, p_strTblNm);
    });
    RegisterOpenObject(ObjectKind::Rule, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                               int, quint32, const QString &p_strTblNm) -> QWidget * {
        return TfrmRule::Create(Owner, Schema, ObjectName, OpenMode, p_strTblNm);
    });
    RegisterOutputScript(ObjectKind::Rule, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                                 const QString &, const QString &, quint32, const QString &p_strTblNm) {
        TfrmRule::GetScript(Owner, Schema, ObjectName, Stream, p_strTblNm);
    });
}
