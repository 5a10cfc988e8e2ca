/*
 * Connects object kinds and object list commands to the windows that serve them. For a sequence,
 * schema or view it registers one function that opens the window and one that writes the script to
 * a stream; the dispatch later calls them with the session and the object's names. The two
 * commands at the end act on the list's selection instead of a named object. The registered
 * functions capture nothing, so they hold no state of their own.
 */
#include "editors/objwindows.h"

#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "editors/grant/fgrant.h"
#include "editors/matrix/fmatrix.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "editors/schema/fschema.h"
#include "editors/seq/fseq.h"
#include "editors/view/fview.h"
#include "platform/base/objectkind.h"

// Each object has one window per session: opening it again brings that
// window to the front.
void RegisterViewSeqSchemaWindows()
{
    RegisterOpenObject(ObjectKind::Sequence, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                              int, quint32, const QString &) -> QWidget * {
        // The check comes before the constructor, so that a window already open for this object is
        // found before a second one is built.
        TqxDefineForm::CheckOpened(TfrmSeq::staticMetaObject, Owner, ObjectKind::Sequence, Schema, ObjectName);
        return new TfrmSeq(Owner, Schema, ObjectName, OpenMode);
    });
    RegisterOutputScript(ObjectKind::Sequence, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                                const QString &, const QString &, quint32, const QString &) {
        TfrmSeq::GetScript(Owner, Schema, ObjectName, Stream);
    });
    // Both kinds of schema share one window and one script writer.
    for (ObjectKind::Code code : {ObjectKind::Schema, ObjectKind::SessionSchema}) {
        RegisterOpenObject(code, [](TfrmObject *Owner, const QString &, const QString &ObjectName, TOpenMode OpenMode,
                                    int, quint32, const QString &) -> QWidget * {
            // The kind is fixed to Schema whichever code was registered, so a schema opened under
            // either kind is looked up as the same window. The schema's own name travels as the
            // object name, and the schema part stays empty.
            TqxDefineForm::CheckOpened(TfrmSchema::staticMetaObject, Owner, ObjectKind::Schema, QString(), ObjectName);
            return new TfrmSchema(Owner, ObjectName, OpenMode);
        });
        RegisterOutputScript(code, [](TfrmObject *Owner, const QString &, const QString &ObjectName, QIODevice *Stream,
                                      const QString &, const QString &, quint32, const QString &) {
            TfrmSchema::GetScript(Owner, ObjectName, Stream);
        });
    }
    RegisterOpenObject(ObjectKind::View, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                              int DefTopRecord, quint32, const QString &) -> QWidget * {
        TqxDefineForm::CheckOpened(TfrmView::staticMetaObject, Owner, ObjectKind::View, Schema, ObjectName);
        return new TfrmView(Owner, Schema, ObjectName, OpenMode, DefTopRecord);
    });
    // Of the writers here, only the view's takes a new schema and name, so a view can be scripted
    // under another name.
    RegisterOutputScript(ObjectKind::View, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                                const QString &NewSchema, const QString &NewObjectName, quint32, const QString &) {
        TfrmView::GetScript(Owner, Schema, ObjectName, Stream, NewSchema, NewObjectName);
    });

    // Both work on the object list's selection: nothing to do without one.
    TObjectListPart::RegisterCommand(QStringLiteral("actGrant"), [](TObjectListPart *part) {
        // The cast gives null for a part that is not a TfrmObject, and the command then does
        // nothing.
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
