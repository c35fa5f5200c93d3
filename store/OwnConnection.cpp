/*
 * Opens a private named connection to the database file or server, separate from the program's
 * main one, and removes it when destroyed. A URL opens through the QPSQL driver. A path opens as a
 * SQLite URI whose mode follows the requested access. Failures are kept in m_error and m_code
 * rather than thrown.
 */
#include "store/OwnConnection.h"

#include "store/DbFailure.h"
#include "store/DbLocation.h"
#include "store/UntDM.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

OwnConnection::OwnConnection(const QString &path, Access access)
    : m_name(QStringLiteral("kivora-own-") + QUuid::createUuid().toString(QUuid::Id128))
{
    if (dbloc::isServerUrl(path)) {
        openServer(path);
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // Neither mode=ro nor mode=rw creates a missing file, so a wrong path fails to open instead of
    // making an empty database.
    url.setQuery(access == Access::ReadOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(TdmMAIN::BusyTimeoutMs));
    if (!db.open()) {
        m_error = sqlText(db.lastError());
        m_code = dbfail::codeOf(db.lastError());
    }
}

void OwnConnection::openServer(const QString &url)
{
    const std::optional<dbloc::ServerUrl> server = dbloc::parseServerUrl(url, &m_error);
    if (!server)
        return;
    QSqlDatabase db = dbloc::addServerConnection(*server, m_name);
    if (!db.open()) {
        m_error = QStringLiteral("データベースサーバーに接続できません。\n%1\n（%2）")
                      .arg(server->describe(), db.lastError().text().trimmed());
        m_code = dbfail::ConnectionLost;
    }
}

OwnConnection::~OwnConnection()
{
    {
        // The handle is fetched without opening it and dropped before removeDatabase, which needs
        // every copy gone.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QString OwnConnection::sqlText(const QSqlError &e)
{
    const QString t = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return dbfail::withCause(t, dbfail::codeOf(e));
}
