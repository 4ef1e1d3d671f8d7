#pragma once

#include <QString>

// The stored form of the technical user's data in the company settings (BEALLITASOK).
namespace onlineinvoice {

// "NAVONLINE-USER": the login, base64-encoded.
QString encodeNavLogin(const QString& login);
QString decodeNavLogin(const QString& stored);

// "NAVONLINE-PASSWORD", "NAVONLINE-XMLALAIRO", "NAVONLINE-XMLCSERE": encrypted with the
// installation's secret key (the key file beside the machine-wide settings). Empty when the
// key cannot be made.
QString protectNavSecret(const QString& clearText);
// The clear text of a stored value. A value that an older database holds only
// base64-encoded is decoded. ok turns false when a protected value cannot be opened
// (key file missing or different, value damaged).
QString unprotectNavSecret(const QString& stored, bool* ok = nullptr);

} // namespace onlineinvoice
