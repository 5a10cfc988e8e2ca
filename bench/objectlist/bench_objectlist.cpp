// Selects a schema node of the object list (every kind of the schema) and
// prints how long it took until the last row was in the list and painted,
// and what the list's rows cost in memory (growth of the resident size over
// the refill, divided by the rows):
//   ours wall_ms=<n> rows=<n> list_kb=<n> bytes_per_row=<n>
// It also writes the catalog statement of that refill (the list, with the
// types its functions' arguments name) to the file given, so that the
// benchmark can check the objects it lists against psql's own listing and
// read the server's time for it.

#include "../benchmem.h"
#include "shell/objectlist/fobject_list.h"
#include "shell/objectlist/fobject_sql.h"
#include "ddl/objectlist.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "shell/controls/qxcomctrls.h"
#include "core/qxsub.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

QString env(const char *name, const char *def)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

class Session : public QWidget, public TObjectListPart
{
public:
    explicit Session(const QString &database)
    {
        conn.setParam(QStringLiteral("Server"), env("QX_PGHOST", "localhost"));
        conn.setParam(QStringLiteral("Port"), env("QX_PGPORT", "5432"));
        conn.setParam(QStringLiteral("User_Name"), env("QX_PGUSER", "postgres"));
        conn.setParam(QStringLiteral("Password"), env("QX_PGPASSWORD", ""));
        conn.setParam(QStringLiteral("Database"), database);
        conn.setParam(QStringLiteral("MetaDefSchema"), QStringLiteral("public"));
        conn.connect();
        CreateObjectListControls(this);
        InitObjectList();
    }
    pg::Connection *ListConnection() const override { return const_cast<pg::Connection *>(&conn); }
    void ListSchemaInfo(QStringList &schemas) override
    {
        pg::Query q(&conn);
        q.setSQL(QStringLiteral("SELECT nspname FROM pg_namespace ORDER BY 1"));
        q.open();
        for (qint64 i = 0; i < q.recordCount(); ++i) {
            q.setRecNo(i);
            schemas << q.fields(0).asString();
        }
    }
    int ListDBVer() const override { return 999999; }
    QString ListDBName() const override { return conn.param(QStringLiteral("Database")); }
    QString ListSessionCaption() const override { return QString(); }
    void ListOpenObject(ObjectKind::Code, const QString &, const QString &, int, bool, int, quint32, const QString &) override {}
    void ListExecProc(const QString &, const QString &, ObjectKind::Code, quint32) override {}

    pg::Connection conn;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_objectlist SCHEMA SQLFILE\n");
        return 2;
    }
    const QString schema = QString::fromLocal8Bit(argv[1]);
    qxOption.TempDir = QDir::tempPath() + QStringLiteral("/");

    Session s(env("QX_PGDATABASE", "postgres"));
    s.resize(1000, 700);
    s.show();
    QApplication::processEvents();

    TqxTreeNode *node = s.lstTree->Node(0)->FindName(schema, false);
    if (!node) {
        std::fprintf(stderr, "no schema node %s\n", argv[1]);
        return 1;
    }
    {
        const QSignalBlocker block(s.lstTree);
        s.lstTree->setCurrentItem(node);
    }
    const long baseKb = benchCurrentRssKb();
    QElapsedTimer t;
    t.start();
    s.ShowObject(false);
    s.lstObject->scrollToBottom();
    s.repaint();
    QApplication::processEvents();
    const qint64 ms = t.elapsed();
    const long listKb = benchCurrentRssKb() - baseKb;
    const int rows = s.lstObject->ItemCount();
    std::printf("ours wall_ms=%lld rows=%d list_kb=%ld bytes_per_row=%ld\n", ms, rows, listKb,
                rows > 0 ? listKb * 1024 / rows : 0);

    QFile f(QString::fromLocal8Bit(argv[2]));
    if (f.open(QIODevice::WriteOnly)) {
        const QString sql = ddl::objectListAllKindsSQL(ddl::objectListSchemaCondition(schema, 0, {}),
                                                       QStringLiteral("%"), 999999)
                            + QStringLiteral(";\n");
        f.write(sql.toUtf8());
    }
    return 0;
}
