#include "objwindows.h"

#include "fobject.h"
#include "fobject_session.h"
#include "qxexcept.h"
#include "seq/fseq.h"

void RegisterViewSeqSchemaWindows()
{
    RegisterOpenObject(58, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                              int, int, const QString &) -> QWidget * {
        return new TfrmSeq(Owner, Schema, ObjectName, OpenMode);
    });
    RegisterOutputScript(58, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                                const QString &, const QString &, int, const QString &) {
        TfrmSeq::GetScript(Owner, Schema, ObjectName, Stream);
    });
}
