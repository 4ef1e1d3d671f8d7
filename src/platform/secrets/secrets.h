#pragma once

#include <QString>

namespace platform {

// Secrets kept in a settings file (the SQL password, the proxy password, the technical
// user's keys) are stored encrypted with a random key that lives in a file of its own,
// readable only by its owner, in the settings folder. A value written in clear by an
// older installation is still read as it stands.
QString protectSecret(const QString& clearText, const QString& keyFolder);
// The clear text of a stored value; an empty text when a protected value cannot be
// opened (missing key file, damaged value).
QString unprotectSecret(const QString& stored, const QString& keyFolder);
bool isProtectedSecret(const QString& stored);

} // namespace platform
