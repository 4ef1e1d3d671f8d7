/*
 * Hashes and checks passwords, logs users in, lists the companies a user may enter, and saves or
 * soft-deletes user accounts over the connection passed in. A login runs from the
 * control-character rule through the query by login name to the password check, and a clear
 * password that matched is then replaced by its hash. A save first puts back the values the acting
 * user may not change, then applies the rules, then writes the row, and last the password right in
 * a transaction of its own; the rules must see the values that will be stored. Broken rules come
 * back as texts for the user, while a failing query throws db::DbError wherever it is not caught
 * here.
 */
#include "login.h"

#include "db/db.h"
#include "rights.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>

namespace core {
namespace {

// Shared by the writer, the parser and the test for a protected form. With another text here, the
// hashes already stored would be taken for clear passwords.
const QString marker = QStringLiteral("$pbkdf2-sha256$");
// The length of new salts only; a stored salt of another length is still accepted, as long as it
// is not empty.
constexpr int saltBytes = 16;
// The whole output of SHA-256. A stored hash of any other length is refused, so a new value here
// would shut out every password hashed before.
constexpr int hashBytes = 32;
// A stored count beyond this is taken as damage, not as a reason to spin for minutes.
constexpr int maxIterations = 10'000'000;

// Gives nothing when OpenSSL reports a failure, so that a buffer left half done is never used as a
// hash; both callers turn that into PasswordCryptoError.
std::optional<QByteArray> pbkdf2(const QString& password, const QByteArray& salt, int iterations)
{
    // An accented letter takes more than one byte in UTF-8, so the length handed to OpenSSL must
    // be that of pw, not the character count of password.
    const QByteArray pw = password.toUtf8();
    QByteArray out(hashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(),
                          int(pw.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()),
                          iterations,
                          EVP_sha256(),
                          hashBytes,
                          reinterpret_cast<unsigned char*>(out.data()))
        != 1) {
        return std::nullopt;
    }
    return out;
}

// Without the abort option Qt skips characters that are not base64, and a damaged salt or hash
// would decode to other bytes instead of being refused. An empty text decodes to an empty array,
// so the caller has to check the sizes itself.
std::optional<QByteArray> strictBase64(const QString& text)
{
    const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) {
        return std::nullopt;
    }
    return *r;
}

// Cuts blanks at the end only, as SQL's rtrim does: "ab  " gives "ab", while " ab" and a trailing
// tab stay as they are.
QString rtrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ') {
        --n;
    }
    return s.left(n);
}

// An empty password is stored as the empty text, never as NULL.
QString stored(const QString& protectedForm)
{
    // Qt binds a null QString as SQL NULL, and a null QString is what JelszoKodolas gives for an
    // empty password.
    return protectedForm.isNull() ? QStringLiteral("") : protectedForm;
}

// Follows the comparison of the login query, so "RENDSZERGAZDA " counts as the administrator's
// login too.
bool isAdminLogin(const QString& login)
{
    return rtrimmed(login).compare(AdminLogin, Qt::CaseInsensitive) == 0;
}

} // namespace

// Looks at the prefix alone. A damaged protected form therefore still counts as protected, and
// JelszoEllenorzes refuses it instead of comparing it as clear text.
bool isProtectedPassword(const QString& storedPassword)
{
    return storedPassword.startsWith(marker);
}

// The salt is new at each call, so encoding one password twice gives two different texts; a stored
// form can be checked only by recomputing it with its own salt.
QString JelszoKodolas(const QString& password)
{
    if (password.isEmpty()) {
        return QString();
    }
    QByteArray salt(saltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), saltBytes) != 1) {
        // No random source: refuse to store a password that could be cracked in bulk.
        throw PasswordCryptoError(VeletlenForrasHiba);
    }
    const auto hash = pbkdf2(password, salt, passwordIterations);
    if (!hash) {
        throw PasswordCryptoError(JelszoKodolasHiba);
    }
    // The iteration count is stored with the hash, so passwordIterations can change without making
    // older rows unreadable, provided it stays within maxIterations. Base64 has no "$", so the
    // parts split cleanly: "i=210000", 24 characters for the 16 bytes of salt and 44 for the 32
    // bytes of hash.
    return marker + QStringLiteral("i=%1$").arg(passwordIterations) + QString::fromLatin1(salt.toBase64()) + u'$'
           + QString::fromLatin1(hash->toBase64());
}

bool JelszoEllenorzes(const QString& storedPassword, const QString& enteredPassword)
{
    // Has to come before the clear comparison, which cuts trailing blanks and would let an entry
    // of blanks alone match an empty password.
    if (storedPassword.isEmpty()) {
        return enteredPassword.isEmpty();
    }
    if (!isProtectedPassword(storedPassword)) {
        // An older database compared its clear passwords the way its collation does.
        return rtrimmed(storedPassword).compare(rtrimmed(enteredPassword), Qt::CaseInsensitive) == 0;
    }
    const QStringList parts = storedPassword.mid(marker.size()).split(u'$');
    if (parts.size() != 3 || !parts[0].startsWith(QLatin1String("i="))) {
        return false;
    }
    bool ok = false;
    const int iterations = parts[0].mid(2).toInt(&ok);
    // Only the plain spelling of the number passes: "0210000" parses to 210000 but differs from
    // QString::number's text and is refused. The range is checked before any hashing starts.
    if (!ok || iterations < 1 || iterations > maxIterations || parts[0].mid(2) != QString::number(iterations)) {
        return false;
    }
    const auto salt = strictBase64(parts[1]);
    const auto stored = strictBase64(parts[2]);
    // CRYPTO_memcmp below reads hashBytes bytes from both sides, so the stored hash must have
    // exactly that length by then.
    if (!salt || !stored || salt->isEmpty() || stored->size() != hashBytes) {
        return false;
    }
    const auto computed = pbkdf2(enteredPassword, *salt, iterations);
    if (!computed) {
        throw PasswordCryptoError(JelszoEllenorzesHiba);
    }
    return CRYPTO_memcmp(computed->constData(), stored->constData(), hashBytes) == 0;
}

// A deleted user's row stays in the table, so it is left out by its login name. The password comes
// as stored: empty, protected or an older clear text.
QList<ActiveUser> activeUsers(const QSqlDatabase& sys)
{
    QSqlQuery q = db::exec(sys,
                           QStringLiteral("select id, fullname, password from felhasznalok "
                                          "where loginname not like '%-DELETED-%' order by id"));
    QList<ActiveUser> users;
    while (q.next()) {
        users.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    }
    return users;
}

// Tabs and line breaks belong to this category as well; an empty text passes.
bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

// The login is tested first, so it gets the focus when both texts break the rule. The empty
// RuleFailure at the end converts to false, which means accepted.
RuleFailure BejelentkezesEllenorzes(const QString& login, const QString& password)
{
    if (hasControlCharacter(login)) {
        return {LoginVezerlokarakter, UserField::Login};
    }
    if (hasControlCharacter(password)) {
        return {JelszoVezerlokarakter, UserField::Password};
    }
    return {};
}

// Only a failure to make the new protected form is swallowed. A failing query or a hashing that
// fails during the check leaves as an exception, so the caller can tell it from a wrong password.
std::optional<LoggedInUser> Bejelentkezes(const QSqlDatabase& sys, const QString& login, const QString& password)
{
    // No user can have such a login, and the server is not asked to read it.
    if (BejelentkezesEllenorzes(login, password)) {
        return std::nullopt;
    }
    // The duplicate check in FelhasznaloEllenorzes compares logins with the same rtrim and lower;
    // the two conditions have to change together.
    QSqlQuery q = db::exec(sys,
                           QStringLiteral("select id, fullname, password from felhasznalok "
                                          "where loginname not like '%-DELETED-%' "
                                          "and rtrim(lower(loginname)) = rtrim(lower(?))"),
                           {login});
    if (!q.next()) {
        // Hash anyway, so that an unknown login takes as long as a wrong password; a fixed
        // salt does for that, so no random bytes are spent on it.
        static const QString dummy = marker + QStringLiteral("i=%1$").arg(passwordIterations)
                                     + QString::fromLatin1(QByteArray(saltBytes, '\0').toBase64()) + u'$'
                                     + QString::fromLatin1(QByteArray(hashBytes, '\0').toBase64());
        // The result is not needed, only the time spent. The dummy has the form and the iteration
        // count of a real entry, so the check passes the parsing and reaches the full hashing.
        JelszoEllenorzes(dummy, password);
        return std::nullopt;
    }
    const int id = q.value(0).toInt();
    const QString fullName = q.value(1).toString();
    const QString stored = q.value(2).toString();
    if (!JelszoEllenorzes(stored, password)) {
        return std::nullopt;
    }
    if (!stored.isEmpty() && !isProtectedPassword(stored)) {
        // A protected form that cannot be made now is made at a later login; the password
        // itself was right.
        std::optional<QString> protectedForm;
        try {
            // It is the entered text that gets hashed. If "Titok" was stored and "titok" entered,
            // the match ignored the case, but from the next login on only "titok" is accepted.
            protectedForm = JelszoKodolas(password);
        } catch (const PasswordCryptoError&) {
        }
        if (protectedForm) {
            // With BUILDNO left alone, a user editor that is open on this row can still be saved.
            db::exec(sys, QStringLiteral("update felhasznalok set password = ? where id = ?"), {*protectedForm, id});
        }
    }
    return LoggedInUser{id, fullName};
}

QList<CompanyChoice> enterableCompanies(const QSqlDatabase& sys, int felhasznaloId)
{
    // Rights are stored as denials, so a user without rows in jogosultsagok gets every company.
    QSqlQuery q = db::exec(sys,
                           QStringLiteral("select c.id, c.cegnev from cegek c where c.id not in "
                                          "(select j.cegid from jogosultsagok j where j.felhasznaloid = ? "
                                          "and j.letiltottfunkcio = 'CEG_BELEPES') order by c.cegnev"),
                           {felhasznaloId});
    QList<CompanyChoice> list;
    while (q.next()) {
        list.append({q.value(0).toInt(), q.value(1).toString()});
    }
    return list;
}

// The tests on the text come before those that need the server, and the first failure ends the
// check. newBuildNo is written only for an existing user who passed everything; for a new one it
// keeps the caller's value.
RuleFailure FelhasznaloEllenorzes(const QSqlDatabase& sys, const UserEdit& u, int* newBuildNo)
{
    if (u.login.trimmed().isEmpty()) {
        return {QStringLiteral("Kérem, adja meg a felhasználó bejelentkezési nevét!"), UserField::Login};
    }
    if (hasControlCharacter(u.login)) {
        return {LoginVezerlokarakter, UserField::Login};
    }
    // A login with this word would be taken for a deleted one by the queries of activeUsers and
    // Bejelentkezes, and its owner could not log in.
    if (u.login.contains(QLatin1String("-DELETED-"), Qt::CaseInsensitive)) {
        return {QStringLiteral("A megadott felhasználónév nem megengedett!"), UserField::Login};
    }
    if (u.fullName.trimmed().isEmpty()) {
        return {QStringLiteral("Kérem, adja meg a felhasználó teljes nevét (vezeték- és keresztnév)!"),
                UserField::FullName};
    }
    if (hasControlCharacter(u.fullName)) {
        return {TeljesNevVezerlokarakter, UserField::FullName};
    }
    // Keeps other accounts from bearing the administrator's name. Blanks at both ends are ignored
    // here, so " rendszergazda " is refused too.
    if (u.fullName.trimmed().compare(AdminLogin, Qt::CaseInsensitive) == 0 && !isAdminLogin(u.login)) {
        return {QStringLiteral("A teljes névhez nem adhatja meg a Rendszergazda szót!"), UserField::FullName};
    }
    if (u.passwordEdited && hasControlCharacter(u.password)) {
        return {JelszoVezerlokarakter, UserField::Password};
    }
    if (u.passwordEdited && hasControlCharacter(u.passwordRepeat)) {
        return {JelszoVezerlokarakter, UserField::PasswordRepeat};
    }
    if (u.passwordEdited && u.password != u.passwordRepeat) {
        return {QStringLiteral("A két jelszó mező tartalma nem egyezik!"), UserField::PasswordRepeat};
    }
    // The user's own row is left out, so keeping the login is no clash; a new user's id of 0
    // leaves no such row out. Deleted rows carry a replaced login, which frees the old one.
    const int same = db::scalar(sys,
                                QStringLiteral("select count(id) from felhasznalok where id <> ? "
                                               "and rtrim(lower(loginname)) = rtrim(lower(?))"),
                                {u.id, u.login})
                         .toInt();
    if (same > 0) {
        return {QStringLiteral("Ilyen felhasználónév már szerepel a nyilvántartásban!"), UserField::Login};
    }
    if (u.id != 0) {
        const QVariant stored =
            db::scalar(sys, QStringLiteral("select buildno from felhasznalok where id = ?"), {u.id});
        if (!stored.isValid()) {
            return {QStringLiteral("Ezt a felhasználói fiókot egy másik felhasználó kitörölte, így a mentés nem "
                                   "lehetséges!"),
                    UserField::None};
        }
        // An editor opened at version 3 is refused once the row is at 4. A soft delete raises the
        // number as well, so an editor open on a user deleted since then stops here.
        if (u.buildNo < stored.toInt()) {
            return {QStringLiteral("A felhasználói fiók adatait egy másik felhasználó módosította, így a mentés nem "
                                   "lehetséges!"),
                    UserField::None};
        }
        if (newBuildNo) {
            *newBuildNo = stored.toInt() + 1;
        }
    }
    return {};
}

UserSaveResult FelhasznaloMentes(const QSqlDatabase& sys, const UserEdit& edit, int actingUserId)
{
    const QString saveFailed =
        QStringLiteral("Az adatok mentése során hiba lépett fel, így az adatok nem lettek elmentve!");
    UserEdit u = edit;
    // Only the administrator edits logins and names; anyone else changes his or her own
    // password only, and the administrator's own login and name are fixed.
    if (!isAdministrator(actingUserId) && (u.id == 0 || u.id != actingUserId)) {
        return {0, CsakRendszergazda};
    }
    if (u.id != 0) {
        QSqlQuery q =
            db::exec(sys, QStringLiteral("select loginname, fullname from felhasznalok where id = ?"), {u.id});
        // The editor's login and name are replaced by the stored ones, not refused, so the rules
        // and the update below work with the row's own values.
        if (q.next() && (!isAdministrator(actingUserId) || isAdminLogin(q.value(0).toString()))) {
            u.login = q.value(0).toString();
            u.fullName = q.value(1).toString();
            u.jelszoModVisible = false;
        }
    }
    // Applies also when the query above found no row.
    if (!isAdministrator(actingUserId)) {
        u.jelszoModVisible = false;
    }

    int newBuildNo = 0;
    if (const RuleFailure f = FelhasznaloEllenorzes(sys, u, &newBuildNo)) {
        return {0, f.text, f.field};
    }

    int id = u.id;
    try {
        if (u.id == 0) {
            id = db::scalar(sys,
                            QStringLiteral("insert into felhasznalok (loginname, password, fullname, buildno) "
                                           "values (?, ?, ?, 0) returning id"),
                            {u.login, stored(JelszoKodolas(u.password)), u.fullName})
                     .toInt();
        } else {
            // The row version in the condition makes the check and the write one step.
            QSqlQuery q =
                u.passwordEdited
                    ? db::exec(
                        sys,
                        QStringLiteral("update felhasznalok set loginname = ?, fullname = ?, password = ?, "
                                       "buildno = ? where id = ? and buildno = ?"),
                        {u.login, u.fullName, stored(JelszoKodolas(u.password)), newBuildNo, u.id, newBuildNo - 1})
                    : db::exec(sys,
                               QStringLiteral("update felhasznalok set loginname = ?, fullname = ?, buildno = ? "
                                              "where id = ? and buildno = ?"),
                               {u.login, u.fullName, newBuildNo, u.id, newBuildNo - 1});
            // No row matches if another program saved after the check: with 3 read, the update
            // asks for buildno 3 and would write 4, but finds 4 there already. Nothing is written
            // then.
            if (q.numRowsAffected() != 1) {
                return {0,
                        QStringLiteral("A felhasználói fiók adatait egy másik felhasználó módosította, így a mentés "
                                       "nem lehetséges!")};
            }
        }
    } catch (const PasswordCryptoError& e) {
        // The password is encoded while the statement's values are put together, so the row is
        // untouched when this is caught.
        return {0, e.text(), UserField::Password};
    } catch (const db::DbError& e) {
        // PostgreSQL's code for a broken unique constraint, which another program can cause by
        // storing the same login after the count above.
        if (e.sqlState() == QLatin1String("23505")) {
            return {0, QStringLiteral("Ilyen felhasználónév már szerepel a nyilvántartásban!"), UserField::Login};
        }
        return {0, saveFailed};
    }

    // The row is stored from here on; a failure with the right below is reported beside the id and
    // does not undo the save.
    UserSaveResult result{id, QString(), UserField::None};
    if (u.jelszoModVisible) {
        try {
            // The old denial is removed first, so saving twice leaves no second row, and a ticked
            // box needs nothing more. Without the transaction, a failed insert after the delete
            // would leave the user with the right.
            db::Transaction tx(sys);
            db::exec(sys,
                     QStringLiteral("delete from jogosultsagok where cegid = 0 and felhasznaloid = ? "
                                    "and letiltottfunkcio = 'JELSZO_MODOSITAS'"),
                     {id});
            if (!u.jelszoMod) {
                db::exec(sys,
                         QStringLiteral("insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) "
                                        "values (0, ?, 'JELSZO_MODOSITAS')"),
                         {id});
            }
            tx.commit();
        } catch (const db::DbError&) {
            result.message = QStringLiteral("A jelszó módosításra vonatkozó jogosultság elmentése nem sikerült!");
            result.rightsFailed = true;
        }
    }
    return result;
}

QString FelhasznaloTorles(const QSqlDatabase& sys, int id, int actingUserId)
{
    if (!isAdministrator(actingUserId)) {
        return CsakRendszergazda;
    }
    const QVariant login = db::scalar(sys, QStringLiteral("select loginname from felhasznalok where id = ?"), {id});
    // Checked by id and by login, so the administrator's account is kept even where its row has
    // another id.
    if (id == 1 || isAdminLogin(login.toString())) {
        return QStringLiteral("A Rendszergazda felhasználói fiók nem törölhető!");
    }
    try {
        // The new login and the removal of the rights take effect together or not at all. User 7
        // becomes "-DELETED-7", which no other row gets, since the id is part of it.
        db::Transaction tx(sys);
        db::exec(sys,
                 QStringLiteral("update felhasznalok set buildno = buildno + 1, loginname = '-DELETED-' || id "
                                "where id = ?"),
                 {id});
        db::exec(sys, QStringLiteral("delete from jogosultsagok where felhasznaloid = ?"), {id});
        tx.commit();
    } catch (const db::DbError&) {
        return QStringLiteral("Hiba történt a felhasználói fiók eltávolítása közben! A felhasználói fiók törlése "
                              "nem sikerült!");
    }
    return QString();
}

} // namespace core
