#include "store/OwnConnection.h"

#include "store/DbFailure.h"
#include "store/UntDM.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

OwnConnection::OwnConnection(const QString &path, Access access)
    : m_name(QStringLiteral("kivora-own-") + QUuid::createUuid().toString(QUuid::Id128))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(access == Access::ReadOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(TdmMAIN::BusyTimeoutMs));
    if (!db.open()) {
        m_error = sqlText(db.lastError());
        m_code = dbfail::codeOf(db.lastError());
    }
}

OwnConnection::~OwnConnection()
{
    {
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
