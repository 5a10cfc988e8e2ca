#include "objwindows.h"

#include "fobject.h"
#include "fobject_session.h"
#include "grant/fgrant.h"
#include "matrix/fmatrix.h"
#include "qxcomctrls.h"
#include "qxexcept.h"
#include "schema/fschema.h"
#include "seq/fseq.h"
#include "view/fview.h"

void RegisterViewSeqSchemaWindows()
{
    RegisterOpenObject(58, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                              int, quint32, const QString &) -> QWidget * {
        return new TfrmSeq(Owner, Schema, ObjectName, OpenMode);
    });
    RegisterOutputScript(58, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                                const QString &, const QString &, quint32, const QString &) {
        TfrmSeq::GetScript(Owner, Schema, ObjectName, Stream);
    });
    for (int code : {4, 126}) {
        RegisterOpenObject(code, [](TfrmObject *Owner, const QString &, const QString &ObjectName, TOpenMode OpenMode,
                                    int, quint32, const QString &) -> QWidget * {
            return new TfrmSchema(Owner, ObjectName, OpenMode);
        });
        RegisterOutputScript(code, [](TfrmObject *Owner, const QString &, const QString &ObjectName, QIODevice *Stream,
                                      const QString &, const QString &, quint32, const QString &) {
            TfrmSchema::GetScript(Owner, ObjectName, Stream);
        });
    }
    RegisterOpenObject(47, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                              int DefTopRecord, quint32, const QString &) -> QWidget * {
        return new TfrmView(Owner, Schema, ObjectName, OpenMode, DefTopRecord);
    });
    RegisterOutputScript(47, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                                const QString &NewSchema, const QString &NewObjectName, quint32, const QString &) {
        TfrmView::GetScript(Owner, Schema, ObjectName, Stream, NewSchema, NewObjectName);
    });

    // Both work on the object list's selection: nothing to do without one.
    TObjectListPart::RegisterCommand(QStringLiteral("actGrant"), [](TObjectListPart *part) {
        auto *s = dynamic_cast<TfrmObject *>(part);
        if (s && s->lstObject->SelCount() > 0)
            TfrmGrant::Open(s);
    });
    TObjectListPart::RegisterCommand(QStringLiteral("actMatrix"), [](TObjectListPart *part) {
        auto *s = dynamic_cast<TfrmObject *>(part);
        if (s && s->lstObject->SelCount() > 0)
            new TfrmMatrix(s);
    });
}
