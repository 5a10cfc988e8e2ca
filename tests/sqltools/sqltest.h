#pragma once
// What the SQL tools' tests share: connections of their own to a test
// database to read back what a window did, the main window and a session
// on it, a cell of a string grid typed into the user's way and a result
// grid as text.
#include "qxgridinput.h"
#include "qxtestpeer.h"
#include "qxclick.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "data/grid/qxdbgrid_model.h"
#include "shell/controls/qxgrid.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QTest>

#include <memory>

namespace sqltest {

// Connects `c` to `db` as the test server's user, or as `user`.
inline void connectTo(pg::Connection &c, const QString &db, const QString &user = QString(),
                      const QString &password = QString())
{
    const qxtest::ServerParams s = qxtest::server();
    c.setParam(QStringLiteral("Server"), s.host);
    c.setParam(QStringLiteral("Port"), s.port);
    c.setParam(QStringLiteral("User_Name"), user.isEmpty() ? s.user : user);
    c.setParam(QStringLiteral("Password"), user.isEmpty() ? s.password : password);
    c.setParam(QStringLiteral("Database"), db);
    c.connect();
}

// The first column of a result, read over a connection of its own.
inline QStringList readBack(const QString &db, const QString &sql)
{
    pg::Connection conn;
    connectTo(conn, db);
    pg::Query q(&conn);
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

// The first value of a result over a connection of its own, or the
// server's error as "<error: ...>".
inline QString value(const QString &db, const QString &sql)
{
    return qxtest::peerValue(db, sql);
}

// A session of the main window on `db`, schema public.
inline TfrmObject *openSession(TfrmMain &main, const QString &db)
{
    return qxtest::logon(&main, db);
}

// The main window shown at a size the tool windows fit in; whether it
// became the active window.
inline bool showMain(TfrmMain &main)
{
    main.resize(1000, 700);
    main.show();
    QApplication::setActiveWindow(&main);
    return QTest::qWaitForWindowActive(&main);
}

using qxtest::typeIntoCell;

// A result as "a,b|c,d" (rows by "|", fields by ",").
inline QString resultText(TfraData *f)
{
    QStringList rows;
    TqxGridModel *m = f->Model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < m->columnCount(); ++c)
            fields << m->ValueText(r, c);
        rows << fields.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char('|'));
}

} // namespace sqltest
