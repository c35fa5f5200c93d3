/*
 * Keeps the message both as QString and as the what() text, alongside the code.
 */
#include "store/DbError.h"

DbError::DbError(const QString &message, int code)
    : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
{}
