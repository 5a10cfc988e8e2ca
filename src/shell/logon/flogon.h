#pragma once
// The log-on dialog and the saved connection profiles.
//
// Profiles live under DATABASE of the settings store: one subkey per profile
// (DB000, DB001, ...) with its user, server, port, database and schema, the
// list order in the value "Sort", and the values of the last successful
// log-on. Their passwords live in the system keyring; a scrambled password
// that an older version left in a profile is still read and moved there.

#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TqxNumEdit;
class TqxStrEdit;

#include "shell/logon/flogon_rules.h"

class TfrmLogon : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogon(QWidget *parent = nullptr);
    ~TfrmLogon() override;

    // Creates the dialog, logs on and frees the dialog: true when a session
    // window was created. With a UserID the fields come from the arguments,
    // otherwise from the last log-on. AutoPass skips the dialog; a failed
    // log-on shows the error and opens the dialog again, filled in.
    static bool ShowWindow(const QString &Host, const QString &Port, const QString &DBName,
                           const QString &Schema, const QString &UserID,
                           const QString &Password, bool AutoPass);

    QTreeWidget *lstUserID;
    QLabel *lblUserID;
    QToolButton *btnUp;
    QToolButton *btnDown;
    QToolButton *btnDel;
    TqxStrEdit *txtUserID;
    TqxStrEdit *txtPassword;
    TqxStrEdit *txtHost;
    TqxNumEdit *txtPort;
    TqxStrEdit *txtDatabase;
    TqxStrEdit *txtSchema;
    QCheckBox *chkSave;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QAction *actUp;
    QAction *actDown;
    QAction *actDel;
    QAction *actOk;
    QAction *actCancel;

    void actOkExecute();
    void actOkUpdate();
    void actCancelExecute();
    void actUpExecute();
    void actDownExecute();
    void actDelExecute();
    void actUpDownDelUpdate();
    void lstUserIDSelectItem();

    void LoadProfileList();
    void SaveProfileList(bool SaveLastLogon);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void moveSelected(int delta);
    void fillPasswordFrom(QTreeWidgetItem *item);
};
