#pragma once
// Rows sent to the server with COPY ... FROM STDIN, without freezing the
// window. The statement is sent by begin(); the data is handed over in
// pieces with put(), which queues it and sends what the link takes at once,
// so the caller can make the next rows while the server stores the last
// ones; end() finishes the COPY and returns the rows the server took.
//
// Every wait (for the COPY to start, for room on the link, for the end)
// keeps the window painting; Esc cancels the statement on the server (it
// then fails with SQLSTATE 57014), and a server that does not answer the
// cancel within the connection's grace time, or a second Esc, gives the
// connection up, as with a Query.
//
// The COPY runs in the block the caller holds; a failed COPY leaves that
// block aborted for the caller to roll back.

#include "platform/pg/pgconnection.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace pg {

class CopyIn
{
public:
    explicit CopyIn(Connection *conn);
    // A COPY still open is failed on the server and its answer read.
    ~CopyIn();
    CopyIn(const CopyIn &) = delete;
    CopyIn &operator=(const CopyIn &) = delete;

    // Sends the COPY statement and waits until the server takes data.
    // Throws the server's error (a lock it waits on ends with Esc).
    void begin(const QString &sql);
    // Hands over data (whole lines of the COPY format). Throws when the
    // server has failed the COPY already.
    void put(const QByteArray &data);
    // Ends the data and waits for the server's answer: the rows stored.
    qint64 end();
    // Fails the COPY on the server (nothing of it is stored) and reads its
    // answer; throws only when the connection is lost.
    void abort();

    bool active() const;

    // A row in the text form of COPY, with its line end: values separated
    // by tabs, backslash, tab, line feed and carriage return escaped, NULL
    // written as \N.
    static void appendRow(QByteArray &data, const QVector<std::optional<QByteArray>> &values);

private:
    static void appendText(QByteArray &line, const QByteArray &value);
    class Run;
    std::unique_ptr<Run> m_run;
};

} // namespace pg
