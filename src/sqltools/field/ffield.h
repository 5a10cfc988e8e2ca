#pragma once
// The table and column picker of a session: the tables (partitioned and
// foreign ones too) and views (materialized ones too) of a schema, the
// columns of the chosen ones, and their names or SELECT / INSERT / UPDATE
// skeletons copied to the clipboard. One per session, kept on top; closing
// only hides it.

#include <QDialog>
#include <QStringList>

class TNameBox;
class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;
class QTreeWidget;
class TfrmObject;

class TfrmField : public QDialog
{
    Q_OBJECT
public:
    // Shows the picker of the session (made on first use), on the schema
    // and table when given (names as the catalog holds them).
    static TfrmField *ShowWindow(TfrmObject *AOwner, const QString &TableSchema, const QString &TableName);
    // Shows the picker on the table or view a text written as SQL names
    // (the selection of an SQL editor): the one the server would read in
    // it, found by the session's search path when unqualified; none
    // selected when it names none.
    static TfrmField *ShowWindowNamed(TfrmObject *AOwner, const QString &Text);
    // Lets the main window's "表・列" command and the definition windows
    // open it. Run once at start-up.
    static void Register();

    explicit TfrmField(TfrmObject *AOwner);
    ~TfrmField() override;

    void ShowTableList();
    void ShowColumnList();
    // The texts the copy commands put on the clipboard; empty when nothing
    // is to be copied or the user cancelled an alias question.
    QString CopyText();
    QString SelectText();
    QString InsertText();
    QString UpdateText();

    QToolButton *btnCopy = nullptr;
    QAction *actExit = nullptr;
    QToolButton *btnTable = nullptr;
    QToolButton *btnView = nullptr;
    TNameBox *cmbOwner = nullptr;
    QLineEdit *txtFindTable = nullptr;
    QLineEdit *txtFindColumn = nullptr;
    QListWidget *lstTable = nullptr;
    QTreeWidget *lstColumn = nullptr;
    QMenu *popField = nullptr;
    QAction *popCopy = nullptr;
    QAction *popSelect = nullptr;
    QAction *popInsert = nullptr;
    QAction *popUpdate = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // ShowWindow; with `asked` a table was asked for, and none is selected
    // when the list holds no table of that name.
    static TfrmField *showOn(TfrmObject *AOwner, const QString &TableSchema, const QString &TableName, bool asked);
    void build();
    void copy(const QString &text);
    QStringList selectedTables() const;
    QString schemaPrefix() const;
    // Asks an alias per selected table when several are; false on Cancel.
    bool askAliases(QStringList &aliases) const;
    QStringList columnTexts(const QStringList &aliases) const;

    TfrmObject *FSession = nullptr;
    QWidget *FLastList = nullptr;   // the list the copy command works on
};
