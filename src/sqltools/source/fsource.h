#pragma once
// The definition window of stored functions and user-defined types: the
// object edited as its DDL text (the server's own text of a function, a
// CREATE TYPE rebuilt from the catalogs, a template for a new object),
// compiled in one transaction with its privilege changes, and the writer of
// their scripts for the script output.

#include "ddl/function.h"
#include "shell/forms/qxforms.h"
#include "core/options/qxsub_option.h"
#include "ddl/type.h"

#include <QPointer>
#include <QStringList>

class TNameBox;
class QAction;
class QComboBox;
class QIODevice;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class TfraCross;
class TfraGrant;
class TfrmSample;
class TqxMemo;

class TfrmSource : public TqxForm
{
    Q_OBJECT
public:
    // ObjectType 52 (a function, procedure or aggregate, by oid) or 55 (a
    // type, by schema and name); an empty ObjectName makes a new object.
    // Opens the window (an open one of the same object comes to the front
    // instead, and the silent abort follows).
    static TfrmSource *Create(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                              TOpenMode OpenMode, quint32 p_intOID);
    ~TfrmSource() override;

    // Writes the DDL of a function (52, by oid; procedures and aggregates
    // too) or a type (55, by schema and name) into Stream; ends with the
    // silent abort when there is no such object.
    static void GetScript(QWidget *AOwner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                          QIODevice *Stream, quint32 p_intOID);
    // Registers the script writers of codes 52 and 55. Run once at start-up.
    static void RegisterScripts();
    // Registers the window as the opener of codes 52 and 55 (and the
    // scripts). Run once at start-up.
    static void Register();

    void ChangedIsNew() override;
    // Not for a function or type of the schemas the server keeps for
    // itself: shown, never compiled or dropped from here.
    bool MayChangeObject() const override;
    void Compile(QObject *Sender) override;
    void Reload(QObject *Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    void SetModified(bool Value) override;

    // Loads the shown page from the server.
    void ShowDefine();
    void actDeleteExecute();
    void actSaveExecute();
    void actPrintExecute();
    void actExecExecute();
    void actSampleExecute();

    QString Schema() const;
    QString ObjectName() const;

    QToolBar *tolMain = nullptr;
    QAction *actCompile = nullptr;
    QAction *actExec = nullptr;
    QAction *actOutput = nullptr;
    QAction *actPrint = nullptr;
    QAction *actSave = nullptr;
    QAction *actDelete = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actExit = nullptr;
    QAction *actSample = nullptr;
    QWidget *pnlName = nullptr;
    TNameBox *cmbSchema = nullptr;
    QLineEdit *txtName = nullptr;
    QTabWidget *pagObject = nullptr;
    QWidget *tabSource = nullptr;
    TqxMemo *txtSource = nullptr;
    QWidget *tabGrant = nullptr;
    TfraGrant *fraGrant = nullptr;
    QWidget *tabCross = nullptr;
    TfraCross *fraCross = nullptr;
    QPointer<TfrmSample> SampleWindow;

    quint32 L_intOID = 0;
    QString L_strTypLst;
    QString L_strDataType;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // A new object's typed schema or name that names nothing: says why,
    // focuses its box and returns true.
    bool refuseTypedNames();
    TfrmSource(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
               TOpenMode OpenMode, quint32 p_intOID);
    void build();
    void updateActions();
    QStringList GetSourceCreate();
    void schemaExit();
    void nameExit();
    void insertTemplate();
    void pageChanging(int index);
    // The function of the window's oid as statements name it now; an error
    // saying so when it is gone.
    ddl::RoutineIdentity routineNow() const;
    // Loads the privilege page (a function's statements named by its oid).
    void showGrants();

    ddl::FunctionDef FFunction;
    ddl::TypeDef FType;
    QString FSchema;   // the object's names as opened (or as made), byte for byte
    QString FName;
    QString FWindowKey;   // a function's argument types as its oid names them
    QString FSchemaOnEnter;
    QString FNameOnEnter;
    int FPage = 0;
    bool FLoading = false;
    bool FTextEdited = false;   // the text changed since the last load
};
