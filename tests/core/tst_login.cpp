/*
 * Checks the password forms, the login and the saving and deleting of user accounts against a
 * PostgreSQL database. init() gives every test, and every data row, a database of its own with the
 * system tables and the administrator, whose id the tests take to be 1. Accounts needed beforehand
 * come from addUser(), which writes the row past the rules under test. The core functions are then
 * called, and the result is read back with plain SQL. Where a save or a delete takes a last
 * number, it is the id of the user who acts, so 1 means the administrator.
 */
#include "db/db.h"
#include "login.h"
#include "rights.h"
#include "schema/systemschema.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QTest>

// The tests break the library on purpose; the old random-method hook is the way to do that.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/rand.h>

using namespace Qt::StringLiterals;

namespace {

// A failed check here returns from this helper alone, not from init(). Qt Test still notes the
// failure and then skips the test function, so no test runs on half a schema.
void createSystemTables(const QSqlDatabase& d)
{
    // Goes first so that the table scripts can already use the citext type.
    db::execText(d, u"create extension if not exists citext"_s);
    for (const schema::SystemTable& t : schema::systemTables()) {
        // The script's own name is the failure text, so a broken system table can be told from the
        // others.
        QVERIFY2(db::ScriptFuttatas(d, t.script, true), qPrintable(t.name));
    }
    // Needs the tables above. The tests count on this row: it has id 1, the login Rendszergazda
    // and an empty password.
    QVERIFY(db::ScriptFuttatas(d, schema::administratorScript(), true));
}

// Stores the password exactly as given: a clear text stays clear, as in an old account, and a test
// that wants a protected one passes the result of JelszoKodolas(). Returns the new id.
int addUser(const QSqlDatabase& d, const QString& login, const QString& password, const QString& fullName)
{
    // A null QString would be bound as SQL NULL, so it is turned into an empty, non-null string
    // first.
    return db::scalar(d,
                      u"insert into felhasznalok (loginname, password, fullname) values (?, ?, ?) returning id"_s,
                      {login, password.isNull() ? u""_s : password, fullName})
        .toInt();
}

// Reads the stored form, not the password a user would type. A null and an empty QString compare
// equal, so tests can expect QString() for an empty password.
QString passwordOf(const QSqlDatabase& d, int id)
{
    return db::scalar(d, u"select password from felhasznalok where id = ?"_s, {id}).toString();
}

// For its scope the system's random source gives no bytes.
class NoRandomSource
{
public:
    // Both hooks answer 0, which OpenSSL takes as failure: bytes returns 1 on success, and status
    // returns 1 when the source is seeded.
    NoRandomSource()
    {
        m_method.bytes = [](unsigned char*, int) { return 0; };
        m_method.status = [] { return 0; };
        // OpenSSL keeps the pointer and copies nothing, so the table must live as long as it is
        // set. That is why it is a member and not a local of the constructor.
        RAND_set_rand_method(&m_method);
    }
    // The method is set for the whole process. The null pointer brings the default one back, also
    // when a failed check leaves the test early.
    ~NoRandomSource() { RAND_set_rand_method(nullptr); }

private:
    // The braces zero the hooks that are not set, so none of them holds a stray pointer.
    RAND_METHOD m_method{};
};

// For its scope no algorithm can be fetched, so the password hashing fails.
class NoHashing
{
public:
    // The null context is the library's default one, so the demand holds for the whole process. No
    // loaded provider has this name, and therefore every later fetch finds nothing.
    NoHashing() { EVP_set_default_properties(nullptr, "provider=nincs"); }
    ~NoHashing() { EVP_set_default_properties(nullptr, ""); }
};

} // namespace

// Qt Test finds the private slots by name and runs them in the order declared, with init() and
// cleanup() around each. A slot with a partner ending in _data runs once for each row of that
// table. The table is filled before init(), so a _data slot must not use m_sys.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void protectedForm();
    void check_data();
    void check();
    void tamperedFormsNeverMatch_data();
    void tamperedFormsNeverMatch();
    void randomSourceFailureIsNoDatabaseError();
    void hashingFailureIsNoDatabaseError();

    void loginSameMessageCase_data();
    void loginSameMessageCase();
    void clearPasswordIsRehashedAtOnce();
    void companyChoiceSkipsDenied();

    void validation_data();
    void validation();
    void controlCharactersNeverReachTheServer();
    void loginRefusesControlCharacters_data();
    void loginRefusesControlCharacters();
    void saveNewAndEdit();
    void untouchedPasswordStays();
    void passwordRightRow();
    void staleRowVersionRefused();
    void onlyAdministratorEditsOthers();
    void softDelete();

private:
    // Owned here: created in init(), deleted in cleanup(), null in between.
    TestDatabase* m_db = nullptr;
    // A handle on a connection that m_db made, so it has to be let go before m_db is deleted.
    QSqlDatabase m_sys;
};

void TestLogin::init()
{
    m_db = new TestDatabase(u"login"_s);
    m_sys = m_db->connect(u"login_sys"_s);
    createSystemTables(m_sys);
}

// Runs after a failed test too, so one failure leaves nothing behind for the next test.
void TestLogin::cleanup()
{
    // A QSqlDatabase copy counts as a use of the connection. Replacing it with an empty one first
    // lets the connection be removed without Qt complaining that it is still in use.
    m_sys = QSqlDatabase();
    delete m_db;
    m_db = nullptr;
}

// The protected form is $pbkdf2-sha256$i=COUNT$SALT$HASH. It starts with a dollar sign, so cutting
// it there gives an empty part 0, the marker as part 1, the count as part 2, the salt as part 3
// and the hash as part 4.
void TestLogin::protectedForm()
{
    // An empty password has no protected form; it stays empty, and check() relies on that as well.
    QCOMPARE(core::JelszoKodolas(QString()), QString());
    const QString a = core::JelszoKodolas(u"titok"_s);
    const QString b = core::JelszoKodolas(u"titok"_s);
    QVERIFY(a.size() > 30);
    QVERIFY(a.startsWith(u"$pbkdf2-sha256$i="_s));
    QVERIFY(core::isProtectedPassword(a));
    QVERIFY(a != b); // a salt of its own for every password
    QVERIFY(!a.contains(u"titok"_s));
    // Part 2 reads i=210000; mid(2) drops the "i=" and leaves 210000. If the part were missing,
    // toInt() would give 0 and the next check would fail.
    const int iterations = a.section(u'$', 2, 2).mid(2).toInt();
    QVERIFY(iterations >= 100000);
    // The salt is measured after decoding: 16 bytes, not 16 base64 characters.
    QCOMPARE(QByteArray::fromBase64(a.section(u'$', 3, 3).toLatin1()).size(), 16);
}

// A protected password must match to the letter, while an old clear one is compared without regard
// to case and to trailing blanks. A change to one rule must not leak into the other.
void TestLogin::check_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("match");

    // One hash serves three rows, because the salt and the count needed to check it travel inside
    // the stored form.
    const QString hashed = core::JelszoKodolas(u"Árvíztűrő"_s);
    QTest::newRow("empty matches empty") << QString() << QString() << true;
    QTest::newRow("empty refuses any") << QString() << u"x"_s << false;
    QTest::newRow("hash, right") << hashed << u"Árvíztűrő"_s << true;
    QTest::newRow("hash, other case") << hashed << u"árvíztűrő"_s << false;
    QTest::newRow("hash, empty") << hashed << QString() << false;
    QTest::newRow("clear, other case") << u"Titok"_s << u"tITOK"_s << true;
    QTest::newRow("clear, trailing blanks") << u"titok  "_s << u"titok"_s << true;
    // Only blanks at the end are forgiven; one at the front makes a different password.
    QTest::newRow("clear, leading blank differs") << u"titok"_s << u" titok"_s << false;
    QTest::newRow("clear, wrong") << u"titok"_s << u"titkos"_s << false;
    // An empty entry is refused for a clear password as well, so empty matches nothing but empty.
    QTest::newRow("clear, empty entry") << u"titok"_s << QString() << false;
}

void TestLogin::check()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, match);
    QCOMPARE(core::JelszoEllenorzes(stored, entered), match);
}

// Every row spoils one thing in a form that is otherwise right for the password "pw".
void TestLogin::tamperedFormsNeverMatch_data()
{
    QTest::addColumn<QString>("stored");
    const QString good = core::JelszoKodolas(u"pw"_s);
    const QStringList parts = good.split(u'$');
    // These three rows need the count to be 210000. With another default, replace() would find
    // nothing, the form would stay good and the rows would fail, so the number has to be changed
    // here too.
    QTest::newRow("iteration count changed") << QString(good).replace(u"i=210000"_s, u"i=210001"_s);
    QTest::newRow("iteration count zero") << QString(good).replace(u"i=210000"_s, u"i=0"_s);
    // A count taken at its word would keep one check busy about 4760 times as long as 210000 does,
    // so it has to be refused before any hashing.
    QTest::newRow("iteration count huge") << QString(good).replace(u"i=210000"_s, u"i=999999999"_s);
    QTest::newRow("bad base64 salt") << (u"$pbkdf2-sha256$i=210000$!!!$"_s + parts[4]);
    // AAAA decodes to three bytes. The length must be checked, or a comparison over the shorter
    // length would need just those three to agree.
    QTest::newRow("short hash") << (u"$pbkdf2-sha256$i=210000$"_s + parts[3] + u"$AAAA"_s);
    QTest::newRow("missing part") << (u"$pbkdf2-sha256$i=210000$"_s + parts[3]);
    QTest::newRow("marker only") << u"$pbkdf2-sha256$"_s;
}

// The password entered is the right one, so a refusal can come from the damaged form alone. An
// exception would fail the test too: a bad form is a mismatch, not an error.
void TestLogin::tamperedFormsNeverMatch()
{
    QFETCH(QString, stored);
    QVERIFY(!core::JelszoEllenorzes(stored, u"pw"_s));
}

// Runs the same save and the same login twice, first without random bytes and then with them, so
// the failures in the first half can be blamed on the random source alone.
void TestLogin::randomSourceFailureIsNoDatabaseError()
{
    core::UserEdit u;
    u.login = u"nagy"_s;
    u.fullName = u"Nagy Anna"_s;
    u.passwordEdited = true;
    u.password = u.passwordRepeat = u"jelszó"_s;
    // An account with its password still in clear; logging in would normally replace that with a
    // protected form, which needs a salt.
    const int legacy = addUser(m_sys, u"regi"_s, u"RegiJelszo"_s, u"Régi"_s);
    {
        NoRandomSource broken;
        // Each wrong outcome has its own failure text: no exception at all, or one that would
        // blame the database. The QFAIL returns from the test, and the destructor of broken still
        // runs.
        try {
            core::JelszoKodolas(u"titok"_s);
            QFAIL("no error");
        } catch (const db::DbError&) {
            QFAIL("reported as a database error");
        } catch (const core::PasswordCryptoError& e) {
            QCOMPARE(e.text(), u"A véletlenszám-forrás nem érhető el, a jelszó nem menthető!"_s);
            // what() has to carry the same text in UTF-8, for code that catches a plain
            // std::exception.
            QCOMPARE(QString::fromUtf8(e.what()), e.text());
        }
        // The save says why, points at the password and stores nothing.
        const auto r = core::FelhasznaloMentes(m_sys, u, 1);
        // An id of 0 means nothing was saved; message and field then say why and where.
        QCOMPARE(r.mentettId, 0);
        QCOMPARE(r.message, core::VeletlenForrasHiba);
        QCOMPARE(int(r.field), int(core::UserField::Password));
        QCOMPARE(db::scalar(m_sys, u"select count(*) from felhasznalok where loginname = 'nagy'"_s).toInt(), 0);
        // A right clear password still logs in; its protected form waits for a later login.
        QVERIFY(core::Bejelentkezes(m_sys, u"regi"_s, u"RegiJelszo"_s));
        QCOMPARE(passwordOf(m_sys, legacy), u"RegiJelszo"_s);
    }
    QVERIFY(core::FelhasznaloMentes(m_sys, u, 1).mentettId > 0);
    // The random source is back, so this login does the protecting that the earlier one had to
    // leave.
    QVERIFY(core::Bejelentkezes(m_sys, u"regi"_s, u"RegiJelszo"_s));
    QVERIFY(core::isProtectedPassword(passwordOf(m_sys, legacy)));
}

void TestLogin::hashingFailureIsNoDatabaseError()
{
    // Must be made before NoHashing comes into force, since JelszoKodolas() itself fails under it.
    const QString hash = core::JelszoKodolas(u"jelszo1"_s);
    addUser(m_sys, u"kovacs"_s, hash, u"Kovács Béla"_s);
    NoHashing broken;
    // A hashing that fails is not a wrong password: it says so, for a known and an unknown login alike.
    QVERIFY_THROWS_EXCEPTION(core::PasswordCryptoError, core::JelszoEllenorzes(hash, u"jelszo1"_s));
    // The unknown login has no stored hash to check, yet it must fail in the same way. Otherwise
    // the error would show which logins exist.
    for (const QString& login : {u"kovacs"_s, u"nincsilyen"_s}) {
        try {
            core::Bejelentkezes(m_sys, login, u"jelszo1"_s);
            QFAIL("no error");
        } catch (const core::PasswordCryptoError& e) {
            QCOMPARE(e.text(), u"A jelszó ellenőrzése nem sikerült!"_s);
        }
    }
    // Making a protected form fails with the same exception type as checking one.
    QVERIFY_THROWS_EXCEPTION(core::PasswordCryptoError, core::JelszoKodolas(u"x"_s));
}

void TestLogin::loginSameMessageCase_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::newRow("right") << u"kovacs"_s << u"jelszo1"_s << true;
    QTest::newRow("login in other case") << u"KOVACS"_s << u"jelszo1"_s << true;
    QTest::newRow("wrong password") << u"kovacs"_s << u"jelszo2"_s << false;
    QTest::newRow("unknown login") << u"nincsilyen"_s << u"jelszo1"_s << false;
    // FelhasznaloTorles() renames the login, so the old name finds nobody even with the password
    // that was right.
    QTest::newRow("deleted user's old login") << u"torolt"_s << u"x"_s << false;
    QTest::newRow("administrator, empty") << u"rendszergazda"_s << QString() << true;
    // An empty stored password is no open door: any text typed against it is refused.
    QTest::newRow("administrator, any password") << u"Rendszergazda"_s << u"x"_s << false;
}

// The result is an optional without a reason, so a wrong password and an unknown login look alike
// to the caller.
void TestLogin::loginSameMessageCase()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, ok);
    addUser(m_sys, u"kovacs"_s, core::JelszoKodolas(u"jelszo1"_s), u"Kovács Béla"_s);
    // Its password is the one the "deleted user's old login" row enters, so the deletion and not
    // the password causes the refusal.
    const int deleted = addUser(m_sys, u"torolt"_s, u"x"_s, u"Törölt"_s);
    // An empty text means the delete succeeded; otherwise the text is the reason for the refusal.
    QCOMPARE(core::FelhasznaloTorles(m_sys, deleted, 1), QString());
    const auto user = core::Bejelentkezes(m_sys, login, password);
    QCOMPARE(user.has_value(), ok);
}

// An old clear password matches in any case, and the first right login replaces it with a
// protected form.
void TestLogin::clearPasswordIsRehashedAtOnce()
{
    const int id = addUser(m_sys, u"regi"_s, u"RegiJelszo"_s, u"Régi Felhasználó"_s);
    // Kept to show that the replacement leaves the row version alone. A higher number would make
    // the save of an editor opened earlier look stale.
    const int buildBefore = db::scalar(m_sys, u"select buildno from felhasznalok where id = ?"_s, {id}).toInt();
    const auto user = core::Bejelentkezes(m_sys, u"REGI"_s, u"regijelszo"_s);
    QVERIFY(user);
    QCOMPARE(user->id, id);
    QCOMPARE(user->fullName, u"Régi Felhasználó"_s);
    const QString stored = passwordOf(m_sys, id);
    QVERIFY(core::isProtectedPassword(stored));
    QVERIFY(!stored.contains(u"RegiJelszo"_s, Qt::CaseInsensitive));
    // The hash is made from what was typed, regijelszo, and not from the stored RegiJelszo. A
    // protected password minds the case, so from now on this spelling is the valid one.
    QVERIFY(core::JelszoEllenorzes(stored, u"regijelszo"_s));
    QCOMPARE(db::scalar(m_sys, u"select buildno from felhasznalok where id = ?"_s, {id}).toInt(), buildBefore);
    // The empty password of the administrator is not "rehashed" into anything.
    QVERIFY(core::Bejelentkezes(m_sys, u"Rendszergazda"_s, QString()));
    QCOMPARE(passwordOf(m_sys, 1), QString());
}

// A right is stored as its denial: a company can be entered unless a CEG_BELEPES row names both
// the company and the user.
void TestLogin::companyChoiceSkipsDenied()
{
    const int user = addUser(m_sys, u"u"_s, QString(), u"U"_s);
    for (const QString& n : {u"Béta Bt."_s, u"Alfa Kft."_s, u"Gamma Zrt."_s}) {
        db::exec(m_sys, u"insert into cegek (cegnev, adatbazis) values (?, ?)"_s, {n, n.left(4)});
    }
    const int beta = db::scalar(m_sys, u"select id from cegek where cegnev = 'Béta Bt.'"_s).toInt();
    db::exec(m_sys,
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, ?, 'CEG_BELEPES')"_s,
             {beta, user});
    // A denial of another user or of another right closes nothing.
    db::exec(m_sys,
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, 1, 'CEG_BELEPES')"_s,
             {beta + 1});
    QStringList names;
    for (const auto& c : core::enterableCompanies(m_sys, user)) {
        names << c.name;
    }
    QCOMPARE(names, (QStringList{u"Alfa Kft."_s, u"Gamma Zrt."_s}));
    // Three companies less the one denied to the administrator.
    QCOMPARE(core::enterableCompanies(m_sys, 1).size(), 2);
}

// Each row gives the values of a new account, with the expected message and the field to point at.
// An empty message with field 0 means the values are accepted.
void TestLogin::validation_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");

    const int login = int(core::UserField::Login);
    const int full = int(core::UserField::FullName);
    QTest::newRow("blank login") << u"  "_s << u"Név"_s << QString() << QString()
                                 << u"Kérem, adja meg a felhasználó bejelentkezési nevét!"_s << login;
    // A deleted account is renamed to -DELETED- and its id, so no living account may carry that
    // marker.
    QTest::newRow("deleted marker") << u"x-DELETED-1"_s << u"Név"_s << QString() << QString()
                                    << u"A megadott felhasználónév nem megengedett!"_s << login;
    QTest::newRow("blank full name") << u"uj"_s << u" "_s << QString() << QString()
                                     << u"Kérem, adja meg a felhasználó teljes nevét (vezeték- és keresztnév)!"_s
                                     << full;
    // The lower case and the trailing blank show that the name is trimmed and compared without
    // regard to case.
    QTest::newRow("administrator's name") << u"uj"_s << u"rendszergazda "_s << QString() << QString()
                                          << u"A teljes névhez nem adhatja meg a Rendszergazda szót!"_s << full;
    QTest::newRow("passwords differ") << u"uj"_s << u"Új Ember"_s << u"a"_s << u"b"_s
                                      << u"A két jelszó mező tartalma nem egyezik!"_s
                                      << int(core::UserField::PasswordRepeat);
    // The account "kovacs" is added by validation() itself, since the table is filled before the
    // database exists.
    QTest::newRow("login taken, other case") << u"KOVACS"_s << u"Új Ember"_s << QString() << QString()
                                             << u"Ilyen felhasználónév már szerepel a nyilvántartásban!"_s << login;
    // A control character never reaches the server (a NUL would come back as its raw error).
    const QString nul(QChar(0));
    const int pw = int(core::UserField::Password);
    QTest::newRow("NUL in login") << (u"uj"_s + nul + u"x"_s) << u"Új Ember"_s << QString() << QString()
                                  << core::LoginVezerlokarakter << login;
    QTest::newRow("escape in login") << u"uj\x1b"_s << u"Új Ember"_s << QString() << QString()
                                     << core::LoginVezerlokarakter << login;
    QTest::newRow("tab inside full name")
        << u"uj"_s << u"Új\tEmber"_s << QString() << QString() << core::TeljesNevVezerlokarakter << full;
    QTest::newRow("NUL in full name") << u"uj"_s << (u"Új Ember"_s + nul) << QString() << QString()
                                      << core::TeljesNevVezerlokarakter << full;
    QTest::newRow("DEL in password") << u"uj"_s << u"Új Ember"_s << u"jel\x7fszo"_s << u"jel\x7fszo"_s
                                     << core::JelszoVezerlokarakter << pw;
    QTest::newRow("C1 control in password")
        << u"uj"_s << u"Új Ember"_s << u"a\u0085"_s << u"a\u0085"_s << core::JelszoVezerlokarakter << pw;
    // The two entries also differ here. The message about the control character has to win, so
    // that check comes before the comparison.
    QTest::newRow("NUL in the repeat only") << u"uj"_s << u"Új Ember"_s << u"a"_s << (u"a"_s + nul)
                                            << core::JelszoVezerlokarakter << int(core::UserField::PasswordRepeat);
    QTest::newRow("accents and blanks are fine")
        << u"Ödön"_s << u"Őry Ödön "_s << u"ű ő"_s << u"ű ő"_s << QString() << 0;
    QTest::newRow("valid") << u"uj"_s << u"Új Ember"_s << u"a"_s << u"a"_s << QString() << 0;
}

// The id is left at its default, so the values are checked as those of a new account.
void TestLogin::validation()
{
    QFETCH(QString, login);
    QFETCH(QString, fullName);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    QFETCH(int, field);
    addUser(m_sys, u"kovacs"_s, QString(), u"Kovács"_s);
    core::UserEdit u;
    u.login = login;
    u.fullName = fullName;
    // Without this the two password values would count as untouched.
    u.passwordEdited = true;
    u.password = password;
    u.passwordRepeat = repeat;
    const core::RuleFailure f = core::FelhasznaloEllenorzes(m_sys, u);
    QCOMPARE(f.text, message);
    QCOMPARE(int(f.field), field);
}

void TestLogin::controlCharactersNeverReachTheServer()
{
    core::UserEdit u;
    u.login = u"nul"_s + QChar(0);
    u.fullName = u"Nul Ember"_s;
    u.passwordEdited = true;
    // The server's own answer to a NUL, for comparison: an error, not a message for the user.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             db::scalar(m_sys, u"select count(*) from felhasznalok where loginname = ?"_s, {u.login}));
    // The same login through the save gives a message for the user instead of the server's error.
    const auto r = core::FelhasznaloMentes(m_sys, u, 1);
    QCOMPARE(r.mentettId, 0);
    QCOMPARE(r.message, core::LoginVezerlokarakter);
    QCOMPARE(int(r.field), int(core::UserField::Login));
    // The administrator is still the only row, so nothing was half saved.
    QCOMPARE(db::scalar(m_sys, u"select count(*) from felhasznalok"_s).toInt(), 1);
}

void TestLogin::loginRefusesControlCharacters_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");
    const QString nul(QChar(0));
    QTest::newRow("NUL in login") << (u"kovacs"_s + nul) << u"jelszo1"_s << core::LoginVezerlokarakter
                                  << int(core::UserField::Login);
    QTest::newRow("bell in login") << u"ko\avacs"_s << u"jelszo1"_s << core::LoginVezerlokarakter
                                   << int(core::UserField::Login);
    QTest::newRow("NUL in password") << u"kovacs"_s << (nul + u"jelszo1"_s) << core::JelszoVezerlokarakter
                                     << int(core::UserField::Password);
    QTest::newRow("plain") << u"kovacs"_s << u"jelszo1"_s << QString() << 0;
}

// The same pair goes to the check that explains and to the login itself; the two have to agree on
// what is refused.
void TestLogin::loginRefusesControlCharacters()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(int, field);
    addUser(m_sys, u"kovacs"_s, core::JelszoKodolas(u"jelszo1"_s), u"Kovács Béla"_s);
    const core::RuleFailure f = core::BejelentkezesEllenorzes(login, password);
    QCOMPARE(f.text, message);
    QCOMPARE(int(f.field), field);
    // The login itself finds nobody and asks the server nothing.
    QCOMPARE(core::Bejelentkezes(m_sys, login, password).has_value(), message.isEmpty());
}

// First a new account, then the administrator's own, where a new login is passed over but the
// password may change.
void TestLogin::saveNewAndEdit()
{
    core::UserEdit u;
    u.login = u"nagy"_s;
    u.fullName = u"Nagy Anna"_s;
    u.passwordEdited = true;
    u.password = u.passwordRepeat = u"jelszó"_s;
    const auto r = core::FelhasznaloMentes(m_sys, u, 1);
    QVERIFY2(r.mentettId > 0, qPrintable(r.message));
    QVERIFY(core::JelszoEllenorzes(passwordOf(m_sys, r.mentettId), u"jelszó"_s));

    // The administrator's full name may be "Rendszergazda" in any case; its login and name stay.
    core::UserEdit admin;
    admin.id = 1;
    admin.login = u"Masik"_s;
    admin.fullName = u"rendszergazda "_s;
    admin.passwordEdited = true;
    admin.password = admin.passwordRepeat = u"uj"_s;
    // The login Masik is ignored without an error, as the next two reads show.
    const auto ra = core::FelhasznaloMentes(m_sys, admin, 1);
    QCOMPARE(ra.message, QString());
    QCOMPARE(db::scalar(m_sys, u"select loginname from felhasznalok where id = 1"_s).toString(), u"Rendszergazda"_s);
    QCOMPARE(db::scalar(m_sys, u"select fullname from felhasznalok where id = 1"_s).toString(), u"Rendszergazda"_s);
}

// passwordEdited decides whether the password is written, so an edit of the name alone must leave
// the very same hash, salt included.
void TestLogin::untouchedPasswordStays()
{
    const QString hash = core::JelszoKodolas(u"eredeti"_s);
    const int id = addUser(m_sys, u"kiss"_s, hash, u"Kiss Péter"_s);
    core::UserEdit u;
    u.id = id;
    u.login = u"kiss"_s;
    u.fullName = u"Kiss Péter Pál"_s;
    QCOMPARE(core::FelhasznaloMentes(m_sys, u, 1).mentettId, id);
    QCOMPARE(passwordOf(m_sys, id), hash);
    // Each save raises the row version by one. The next save has to bring this number along or it
    // is refused as stale.
    QCOMPARE(db::scalar(m_sys, u"select buildno from felhasznalok where id = ?"_s, {id}).toInt(), 1);

    // Clearing both boxes stores the empty password.
    u.buildNo = 1;
    u.passwordEdited = true;
    QCOMPARE(core::FelhasznaloMentes(m_sys, u, 1).mentettId, id);
    QCOMPARE(passwordOf(m_sys, id), QString());
}

// The right to change the password is kept as a denial under company 0: jelszoMod false puts one
// row in, true takes it out.
void TestLogin::passwordRightRow()
{
    const int id = addUser(m_sys, u"szabo"_s, QString(), u"Szabó"_s);
    core::UserEdit u;
    u.id = id;
    u.login = u"szabo"_s;
    u.fullName = u"Szabó"_s;
    u.jelszoModVisible = true;
    u.jelszoMod = false;
    QCOMPARE(core::FelhasznaloMentes(m_sys, u, 1).mentettId, id);
    const QString countSql = u"select count(*) from jogosultsagok where cegid = 0 and felhasznaloid = ? "
                             "and letiltottfunkcio = 'JELSZO_MODOSITAS'"_s;
    QCOMPARE(db::scalar(m_sys, countSql, {id}).toInt(), 1);
    // Saving the same denial again must not add a second row. buildNo follows the saves: 0, then
    // 1, then 2.
    u.buildNo = 1;
    QCOMPARE(core::FelhasznaloMentes(m_sys, u, 1).mentettId, id);
    QCOMPARE(db::scalar(m_sys, countSql, {id}).toInt(), 1);
    u.buildNo = 2;
    u.jelszoMod = true;
    QCOMPARE(core::FelhasznaloMentes(m_sys, u, 1).mentettId, id);
    QCOMPARE(db::scalar(m_sys, countSql, {id}).toInt(), 0);
}

// Two editors start from the same row version; the first save wins, and the second must not
// overwrite it.
void TestLogin::staleRowVersionRefused()
{
    const int id = addUser(m_sys, u"toth"_s, QString(), u"Tóth"_s);
    core::UserEdit first;
    first.id = id;
    first.login = u"toth"_s;
    first.fullName = u"Tóth Első"_s;
    // Copied before the first save, so it still carries the old buildNo.
    core::UserEdit second = first;
    second.fullName = u"Tóth Második"_s;
    QCOMPARE(core::FelhasznaloMentes(m_sys, first, 1).mentettId, id);
    const auto r = core::FelhasznaloMentes(m_sys, second, 1);
    QCOMPARE(r.mentettId, 0);
    QCOMPARE(r.message,
             u"A felhasználói fiók adatait egy másik felhasználó módosította, így a mentés nem lehetséges!"_s);
    QCOMPARE(db::scalar(m_sys, u"select fullname from felhasznalok where id = ?"_s, {id}).toString(), u"Tóth Első"_s);

    QCOMPARE(core::FelhasznaloTorles(m_sys, id, 1), QString());
    // The delete above only renames the row. It is removed for real here to reach the other
    // message, that of a row that is gone.
    db::exec(m_sys, u"delete from felhasznalok where id = ?"_s, {id});
    second.buildNo = 2;
    QCOMPARE(core::FelhasznaloMentes(m_sys, second, 1).message,
             u"Ezt a felhasználói fiókot egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s);
}

// Here user a acts, not the administrator: editing, adding and deleting others are each refused
// with the same message.
void TestLogin::onlyAdministratorEditsOthers()
{
    const int a = addUser(m_sys, u"a"_s, QString(), u"A"_s);
    const int b = addUser(m_sys, u"b"_s, QString(), u"B"_s);
    core::UserEdit other;
    other.id = b;
    other.login = u"b2"_s;
    other.fullName = u"B2"_s;
    QCOMPARE(core::FelhasznaloMentes(m_sys, other, a).message, core::CsakRendszergazda);
    core::UserEdit fresh;
    fresh.login = u"c"_s;
    fresh.fullName = u"C"_s;
    QCOMPARE(core::FelhasznaloMentes(m_sys, fresh, a).message, core::CsakRendszergazda);
    QCOMPARE(core::FelhasznaloTorles(m_sys, b, a), core::CsakRendszergazda);

    // A user's own save changes the password only, whatever the values say.
    core::UserEdit own;
    own.id = a;
    own.login = u"Rendszergazda2"_s;
    own.fullName = u"Más Név"_s;
    own.passwordEdited = true;
    own.password = own.passwordRepeat = u"sajat"_s;
    own.jelszoModVisible = true;
    // The save succeeds although it asks for more than a may change; the login, the name and the
    // right are dropped in silence.
    QCOMPARE(core::FelhasznaloMentes(m_sys, own, a).mentettId, a);
    QCOMPARE(db::scalar(m_sys, u"select loginname from felhasznalok where id = ?"_s, {a}).toString(), u"a"_s);
    QCOMPARE(db::scalar(m_sys, u"select fullname from felhasznalok where id = ?"_s, {a}).toString(), u"A"_s);
    QVERIFY(core::JelszoEllenorzes(passwordOf(m_sys, a), u"sajat"_s));
    QCOMPARE(m_db->count(u"jogosultsagok"_s), 0);
}

// Deleting keeps the user's row under another login but removes the denials that belong to it.
void TestLogin::softDelete()
{
    QCOMPARE(core::FelhasznaloTorles(m_sys, 1, 1), u"A Rendszergazda felhasználói fiók nem törölhető!"_s);
    const int id = addUser(m_sys, u"varga"_s, QString(), u"Varga"_s);
    for (int company : {0, 3, 7}) {
        db::exec(m_sys,
                 u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, ?, 'X')"_s,
                 {company, id});
    }
    // A row of the administrator in one of the same companies; it must outlive the delete, which
    // goes by user and not by company.
    db::exec(m_sys, u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (3, 1, 'X')"_s);
    QCOMPARE(core::FelhasznaloTorles(m_sys, id, 1), QString());
    QCOMPARE(db::scalar(m_sys, u"select loginname from felhasznalok where id = ?"_s, {id}).toString(),
             u"-DELETED-%1"_s.arg(id));
    QCOMPARE(db::scalar(m_sys, u"select count(*) from jogosultsagok where felhasznaloid = ?"_s, {id}).toInt(), 0);
    QCOMPARE(m_db->count(u"jogosultsagok"_s), 1);
    // The old login is free again.
    core::UserEdit u;
    u.login = u"varga"_s;
    u.fullName = u"Varga Új"_s;
    // The larger id shows that a new row was made and the deleted one was not brought back.
    QVERIFY(core::FelhasznaloMentes(m_sys, u, 1).mentettId > id);
    // The administrator and the new varga; the renamed row no longer counts as active.
    QCOMPARE(core::activeUsers(m_sys).size(), 2);
}

// No windows are needed, so a core application is enough. The class is declared in a .cpp file,
// and its moc code therefore has to be included below it.
QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
