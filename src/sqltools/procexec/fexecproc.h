#pragma once
// The execution window of one stored function or procedure: a tree of its
// result and arguments (a composite argument with one child per attribute)
// whose value column the user fills through an edit box floating over it,
// the call built from the tree with every value bound as a parameter, and
// the values that came back.

#include "shell/forms/qxforms.h"
#include "platform/base/objectkind.h"

#include <QStringList>
#include <QVector>

#include <optional>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class TfrmObject;
class TqxTreeNode;
class TqxTreeView;

enum TExecStatus { esRunning, esEndComplite, esEndError };

class TfrmExecProc : public TqxForm
{
    Q_OBJECT
public:
    // Sub-items of a node: 0 type text, 1 value, 2 "-1" for a composite
    // argument, 3 "-1" for an array.
    enum { SubType = 0, SubValue = 1, SubComposite = 2, SubArray = 3 };

    TfrmExecProc(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType, quint32 p_intOID);
    ~TfrmExecProc() override;
    // Brings the open window of that routine to the front, or opens one.
    static TfrmExecProc *Open(TfrmObject *AOwner, const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType,
                              quint32 p_intOID);
    // Lets the object list and the work-space list open the window. Run once
    // at start-up.
    static void Register();

    // The call as the tree says: the statement with a parameter :Pn for
    // every value and the values in order (nullopt: NULL).
    struct ExecStatement {
        QString sql;
        QVector<std::optional<QString>> values;
    };
    ExecStatement MakeExecSQL();
    void btnExecClick();
    void ShowExecResult();
    // The node's name with its parents' names before it ("(i)" for an
    // unnamed one): "arg.attribute".
    static QString ParamPathName(const TqxTreeNode *Node);

    void LoadWindowSize() override;
    void SaveWindowSize() override;

    QToolBar *tolMain = nullptr;
    QAction *actExec = nullptr;
    QAction *actExit = nullptr;
    QLineEdit *cmbSchema = nullptr;
    QLineEdit *txtName = nullptr;
    TqxTreeView *lstParam = nullptr;
    QLineEdit *txtParam = nullptr;
    QPlainTextEdit *txtOutput = nullptr;
    TExecStatus ExecStatus = esRunning;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void LoadParamTree();
    void lstParamChange(TqxTreeNode *Node);
    void placeEditor();
    void applyOutputHeight();
    void storeEditor();
    TqxTreeNode *nodeAfter(TqxTreeNode *Node, int delta) const;

    ObjectKind::Code FObjType = ObjectKind::Function;
    quint32 L_intOID = 0;
    QString FSchema;   // the routine's names as the opener read them
    QString FName;
    QChar FKind = QLatin1Char('f');   // prokind of the routine
    bool FReturnsArray = false;
    TqxTreeNode *FPreNode = nullptr;
    int FOutputHeight = -1;   // saved height of the output pane, applied once the splitter has its size
    QStringList FResultLines;          // what the last run returned, one line for the RESULT node
};
