#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <stdexcept>

namespace core {

// The password could not be protected or checked: the system's random source or the
// hashing itself failed. Nothing reached the database, so this is no db::DbError; the
// text is for the user.
class PasswordCryptoError : public std::runtime_error
{
public:
    explicit PasswordCryptoError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

inline const QString VeletlenForrasHiba = QStringLiteral("A véletlenszám-forrás nem érhető el, a jelszó nem menthető!");
inline const QString JelszoKodolasHiba = QStringLiteral("A jelszó kódolása nem sikerült!");
inline const QString JelszoEllenorzesHiba = QStringLiteral("A jelszó ellenőrzése nem sikerült!");

// The protected form of a password: the empty password stays empty; any other becomes
// "$pbkdf2-sha256$i=<iterations>$<salt>$<hash>" (base64, 16 random bytes of salt,
// PBKDF2-HMAC-SHA-256), longer than any password an older database held in clear.
// Throws PasswordCryptoError when the random source or the hashing fails.
QString JelszoKodolas(const QString& password);
// A protected form is recomputed and compared in constant time; an empty stored text
// matches only an empty entry; any other text is an older clear password, compared
// without regard to letter case and trailing blanks. A hashing that fails throws
// PasswordCryptoError rather than passing for a wrong password.
bool JelszoEllenorzes(const QString& storedPassword, const QString& enteredPassword);
// True for a stored text that carries the scheme marker.
bool isProtectedPassword(const QString& storedPassword);

inline constexpr int passwordIterations = 210000;

inline const QString BejelentkezesHiba = QStringLiteral("A felhasználónév és jelszó páros nem megfelelő!");

struct LoggedInUser
{
    int id = 0;
    QString fullName;
};

// Active users: login names without "-DELETED-".
struct ActiveUser
{
    int id = 0;
    QString fullName;
    QString password;
};
QList<ActiveUser> activeUsers(const QSqlDatabase& sys);

// The login check of the login dialog. The login is compared without regard to letter
// case; an unknown login and a wrong password both give nothing. A clear password of an
// older database is replaced at once by its protected form (BUILDNO unchanged).
std::optional<LoggedInUser> Bejelentkezes(const QSqlDatabase& sys, const QString& login, const QString& password);

struct CompanyChoice
{
    int id = 0;
    QString name;
};
// The companies the user may enter: every company not denied by "CEG_BELEPES", by name.
QList<CompanyChoice> enterableCompanies(const QSqlDatabase& sys, int felhasznaloId);

// The user editor's values.
struct UserEdit
{
    int id = 0; // 0 = new user
    QString login;
    QString fullName;
    int buildNo = 0; // the row version read when the editor opened
    bool passwordEdited = false;
    QString password;
    QString passwordRepeat;
    bool jelszoModVisible = false; // the check box for the password right is offered
    bool jelszoMod = true;         // the user may change his or her own password
};

enum class UserField { None, Login, FullName, Password, PasswordRepeat };

struct RuleFailure
{
    QString text;
    UserField field = UserField::None;
    explicit operator bool() const { return !text.isEmpty(); }
};

// Does the text hold a control character (C0, DEL or C1)? Such a text is refused before
// it reaches the server, which would answer a NUL with an error of its own.
bool hasControlCharacter(const QString& text);

inline const QString LoginVezerlokarakter =
    QStringLiteral("A felhasználónév nem megengedett vezérlőkaraktert tartalmaz!");
inline const QString TeljesNevVezerlokarakter =
    QStringLiteral("A teljes név nem megengedett vezérlőkaraktert tartalmaz!");
inline const QString JelszoVezerlokarakter = QStringLiteral("A jelszó nem megengedett vezérlőkaraktert tartalmaz!");

// The rule of the login dialog before its query: no control character in the login name
// or the password. Bejelentkezes applies it too and then finds nobody.
RuleFailure BejelentkezesEllenorzes(const QString& login, const QString& password);

// EllenorzesOK of the user editor, in its order; the first failing rule. On success a
// new row version is returned through newBuildNo.
RuleFailure FelhasznaloEllenorzes(const QSqlDatabase& sys, const UserEdit& u, int* newBuildNo = nullptr);

struct UserSaveResult
{
    int mentettId = 0;                 // 0 = nothing saved
    QString message;                   // the failure's message (warning)
    UserField field = UserField::None; // where the failing rule puts the focus
    bool rightsFailed = false;         // the row is saved, the password right is not
};
// Adatmentes: validates, stores the row and, when the check box is offered, the
// company-independent "JELSZO_MODOSITAS" right. actingUserId is the logged-in user.
UserSaveResult FelhasznaloMentes(const QSqlDatabase& sys, const UserEdit& u, int actingUserId);

// The soft delete: the login becomes "-DELETED-<id>" and every rights row of the user
// goes, in one transaction. Returns the message of a refusal or failure, empty on success.
QString FelhasznaloTorles(const QSqlDatabase& sys, int id, int actingUserId);

inline const QString AdminLogin = QStringLiteral("Rendszergazda");

} // namespace core
