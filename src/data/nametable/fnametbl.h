#pragma once
// The script-name table window ("スクリプト名テーブル"): edits a table kept in
// the user's database that maps objects (schema, name, kind) to the file
// names their scripts are written to. It can create that table, fill it with
// one row per object, and records it as the name table of the database.
//
// The table's name is kept in the settings as "schema.table", a part
// written in double quotes where it holds a "." or a double quote or has
// blanks at an end, so that the setting reads back the very names picked.
// Every statement names the table through QuoteQualifiedName of that text,
// so whatever was typed can only name a table.
//
// The schema and table boxes list the catalog's names and keep them as
// their entries' data: what is picked is used byte for byte, what is typed
// loses the blanks around it.

#include "shell/forms/qxforms.h"

#include "platform/pg/pgquery.h"

#include <QComboBox>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TfraData;
class TfrmObject;
class TNameBox;

class TfrmNameTable : public TqxForm
{
    Q_OBJECT
public:
    // The outcome of the last load: not tried, no such table or view,
    // loaded, or loading failed.
    enum L_ENM_RELOAD_RESULT { DEFAULT, NONE, SELECT, LAYOUT };

    explicit TfrmNameTable(TfrmObject *AOwner);
    ~TfrmNameTable() override;

    // Opens the window modally for the session's database.
    static void ShowWindow(TfrmObject *AOwner);
    // Makes the script output dialog's "設定" button open this window (at
    // start-up).
    static void Register();

    // The setting text of a schema and a table, and the way back.
    static QString JoinName(const QString &schema, const QString &table);
    static void SplitName(const QString &text, QString &schema, QString &table);

    L_ENM_RELOAD_RESULT L_enmRelRes = DEFAULT;

    QToolBar *tolMain = nullptr;
    QAction *btnCommit = nullptr;
    QToolButton *btnCommitButton = nullptr;
    QMenu *popCommit = nullptr;
    QAction *mnuInitData = nullptr;
    QAction *btnExit = nullptr;
    QComboBox *cmbDBName = nullptr;
    TNameBox *cmbSchema = nullptr;
    TNameBox *cmbName = nullptr;
    TfraData *fraData = nullptr;

    // The session of the chosen database becomes the window's; its name
    // table is loaded.
    void cmbDBNameChange();
    // Loads the table named by the schema and name boxes.
    void ReloadTable();
    // Registers the table (creating it when the user agrees).
    void btnCommitClick(bool FromButton = true);
    // Fills the table with one row per object.
    void mnuInitDataClick();

    void Reload(QObject *Sender) override;
    void DBChange(QObject *Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    QString database() const;
    QString settingText() const;
    void updateCaption();
    void updateActions();
    void fillDBNames();
    void nameEdited();

    pg::Query qryCheck;
};
