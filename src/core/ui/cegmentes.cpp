/*
 * Runs backups and restores of one company or of the whole system from the companies window. Each
 * command asks for confirmation and then for a file, remembers that file's folder, and hands the
 * work to core while a Disabled guard blocks the window. The restores learn through a callback
 * that connections were closed, and that flag, not the result, decides whether the program has to
 * end. registerCommands ties the commands to their launcher keys, and programVege holds the one
 * replaceable end action.
 */
#include "cegmentes.h"

#include "backup.h"
#include "cegek.h"
#include "common/dates.h"
#include "common/settings.h"
#include "common/text.h"
#include "connections.h"
#include "kilepes.h"
#include "launchers.h"
#include "messages/messages.h"
#include "session.h"
#include "statuswindow.h"
#include "widgets/desktop.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace cegmentes {
namespace {

// The function object is created on first use and handed out by reference, so setProgramVege can
// replace it at any time and restartWarning sees the replacement.
std::function<void()>& programVege()
{
    static std::function<void()> f = [] { QCoreApplication::exit(0); };
    return f;
}

platform::MessageService& msg()
{
    return platform::messages();
}

const QString Beallitasok = QStringLiteral("Beállítások");
const QString MentesPath = QStringLiteral("Mentés path");

// Callers append a file name directly, so the folder must end in a slash: a stored "D:/ment" comes
// back as "D:/ment/". An empty setting stays empty, as adding the slash would turn it into the
// root folder.
QString mentesPath()
{
    QString p = common::RegBeallitasOlvas(true, Beallitasok, MentesPath, session().ProgramUtvonal + u'/');
    if (!p.isEmpty() && !p.endsWith(u'/')) {
        p += u'/';
    }
    return p;
}

// Only the folder is kept: for "D:/ment/a.grm" the setting becomes "D:/ment/", the form mentesPath
// hands back.
void mentesPathIr(const QString& file)
{
    common::RegBeallitasIr(true, Beallitasok, MentesPath, QFileInfo(file).absolutePath() + u'/');
}

// The window stays disabled for the command's run and comes back to the front at its end.
class Disabled
{
public:
    explicit Disabled(TCegekForm* form)
        : m_form(form)
    {
        m_form->setEnabled(false);
    }
    // Runs on every way out of the guarded block, an exception included, so the window cannot stay
    // disabled. The guard holds a plain pointer, so the form has to outlive it.
    ~Disabled()
    {
        m_form->setEnabled(true);
        m_form->raise();
        m_form->activateWindow();
    }

private:
    TCegekForm* m_form;
};

// An id of 0 means that there is no usable row; the callers test for it before anything else.
struct Row
{
    int id = 0;
    QString cegnev;
};

// Takes the id from the browser and looks it up in the CegekQ model for the name. No selection, or
// an id the model does not hold, gives the empty Row.
Row currentRow(TCegekForm* form)
{
    const int id = form->browse()->currentId();
    const int row = form->CegekQ->rowOfId(id);
    if (id <= 0 || row < 0) {
        return {};
    }
    return {id, form->CegekQ->value(row, QStringLiteral("CEGNEV")).toString()};
}

void restartWarning()
{
    msg().warning(QStringLiteral("A visszatöltés után a program azonnali újraindítása szükséges!"));
    // Calling an empty std::function would throw, so an empty one set through setProgramVege
    // leaves the program running after the warning.
    if (programVege()) {
        programVege()();
    }
}

} // namespace

void setProgramVege(std::function<void()> f)
{
    programVege() = std::move(f);
}

void Kivlasztottcgmentse1Click(TCegekForm* form)
{
    const Row row = currentRow(form);
    if (row.id == 0) {
        return;
    }
    if (!msg().yesNo(QStringLiteral("Figyelem"),
                     QStringLiteral("FIGYELEM!\r\rÖn a(z) ") + row.cegnev
                         + QStringLiteral(" adatainak elmentésére készül!\r\rBiztos benne, hogy szeretné elindítani a "
                                          "mentési folyamatot?"))) {
        return;
    }
    // The name is cut to 50 characters before it is cleaned for use in a file name, which bounds
    // the suggestion for long company names. A company "Minta" is offered as
    // "mentés_kv_qv_Minta.grm".
    const QString file =
        platform::desktop().saveFileName(form,
                                         QStringLiteral("Mentés helye"),
                                         mentesPath() + QStringLiteral("mentés_kv_qv_")
                                             + common::FajlnevTisztitas(row.cegnev.left(50)) + QStringLiteral(".grm"),
                                         QStringLiteral("Összes cégadat mentés fájl (*.grm)"),
                                         QStringLiteral("grm"));
    // An empty name means the dialog was cancelled; leaving here keeps the remembered folder as it
    // was.
    if (file.isEmpty()) {
        msg().warning(QStringLiteral("Mentési folyamat megszakítva!"));
        return;
    }
    // Stored before the backup runs, so the chosen folder is offered again even when the backup
    // fails.
    mentesPathIr(file);
    // This guard lives until the function returns, so the success message and the refresh still
    // run with the window disabled.
    Disabled disabled(form);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok =
        core::AdatbazisMentes(session(), dataModule().RendszerConnection(), file, false, QString(), row.id, false);
    // Override cursors stack, so this call pairs with the one above; it comes before the message
    // so that the box does not show the wait cursor.
    QApplication::restoreOverrideCursor();
    if (ok) {
        msg().information(QStringLiteral("A mentés sikeresen befejeződött!"));
        form->FrissitAct();
    }
}

void Teljesrendszersszescgmentse1Click(TCegekForm* form)
{
    if (!msg().yesNo(QStringLiteral("Figyelem"),
                     QStringLiteral("FIGYELEM!\r\rÖn a teljes rendszer elmentésére készül!\rA teljes mentés magába "
                                    "foglalja az összes cég adatainak, valamint a rendszeradatbázis tartalmának "
                                    "mentését is!\r\rA későbbi teljes visszatöltéshez a mentés folyamán létrehozott "
                                    "összes fájlra szükség lesz!\r\rBiztos benne, hogy szeretné elindítani a mentési "
                                    "folyamatot?"))) {
        return;
    }
    const QString file = platform::desktop().saveFileName(
        form,
        QStringLiteral("Mentés helye"),
        mentesPath() + QStringLiteral("KALVORINTA Stelvarodnik rendszerállomány mentés.grs"),
        QStringLiteral("Összes rendszermentés fájl (*.grs)"),
        QStringLiteral("grs"));
    if (file.isEmpty()) {
        msg().warning(QStringLiteral("Mentési folyamat megszakítva!"));
        return;
    }
    mentesPathIr(file);
    Disabled disabled(form);
    form->FrissitAct();
    // Taken once, so the whole run works with a single date even when it passes midnight.
    const QString stamp = u'_' + common::DatumBelyeg(QDate::currentDate());
    // Set by core through the pointer passed last; it separates the failures that get the warning
    // below from the rest.
    bool rendszerKesz = false;
    bool ok = false;
    {
        // The block ends the progress window before a message box can open.
        StatusWindow::Shown shown;
        ok = core::TeljesRendszerMentes(
            session(),
            dataModule().RendszerConnection(),
            file,
            stamp,
            [&](int done, int count) {
                shown.window().setText(QStringLiteral("Cégadatok mentése..."));
                // The shared progress window's bar: one step per company.
                shown.window().setRange(0, count);
                shown.window().setValue(done);
                // The callback runs inside the backup call, so the event loop is not turning; this
                // lets the progress window repaint. The disabled form takes no clicks meanwhile.
                QCoreApplication::processEvents();
            },
            &rendszerKesz);
    }
    if (!ok && rendszerKesz) {
        msg().warning(QStringLiteral("A felmerült hiba miatt a mentési folyamat meg lett szakítva!\rHárítsa el a "
                                     "problémát, majd indítsa el újra a teljes rendszer lementését!"));
    }
    if (ok) {
        msg().information(QStringLiteral("A mentés sikeresen befejeződött!"));
        form->FrissitAct();
    }
}

void Kivlasztottcgvisszatltse1Click(TCegekForm* form)
{
    const Row row = currentRow(form);
    if (row.id == 0) {
        return;
    }
    if (!msg().yesNo(QStringLiteral("Figyelem"),
                     QStringLiteral("FIGYELEM!\r\rÖn a(z) ") + row.cegnev
                         + QStringLiteral(" adatainak fájlból történő visszatöltésére készül! A visszatöltés során a "
                                          "jelenlegi adatok felülírásra kerülnek!\r\rAz adatok visszatöltését akkor "
                                          "ajánlott elindítani, amikor más felhasználók nem használják a programot "
                                          "ebbe a cégbe bejelentkezve!\r\rBiztos benne, hogy szeretné felülírni az "
                                          "eddigi adatokat?"))) {
        return;
    }
    const QString file = platform::desktop().openFileName(form,
                                                          QStringLiteral("Visszatölteni kívánt állomány megadása"),
                                                          mentesPath(),
                                                          QStringLiteral("Összes cégadat mentés fájl (*.grm *._grm)"));
    if (file.isEmpty()) {
        msg().warning(QStringLiteral("Visszatöltési folyamat megszakítva!"));
        return;
    }
    mentesPathIr(file);
    // Becomes true only when core calls back and the main connection is really closed.
    bool closed = false;
    bool ok = false;
    {
        // The guard's block ends before the messages, so the window is usable again by the time
        // restartWarning may end the program.
        Disabled disabled(form);
        // Only the company the user is logged into is open on the main connection. Restoring
        // another one leaves closed false, and the program goes on without a restart.
        const bool current = row.id == session().CegID;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = core::CegVisszatoltes(session(), dataModule().RendszerConnection(), file, row.id, [&] {
            if (current) {
                db::closeConnection(dataModule().mainName());
                closed = true;
            }
        });
        QApplication::restoreOverrideCursor();
    }
    if (ok) {
        msg().information(QStringLiteral("A visszatöltés sikeresen befejeződött!"));
    }
    // Tested apart from ok: a restore that fails after closing the connection still has to end the
    // program, which has lost its main connection.
    if (closed) {
        restartWarning();
    }
}

void Teljesrendszervisszatltse1Click(TCegekForm* form)
{
    if (!msg().yesNo(QStringLiteral("Figyelem"),
                     QStringLiteral("FIGYELEM!\r\rÖn egy korábbi rendszerállapot helyreállítására készül!\rA korábbi "
                                    "rendszerállapot helyreállításával a jelenlegi adatok az összes cégben el fognak "
                                    "veszni!\r\rKérjük a visszatöltést csak akkor indítsa el, ha más felhasználók "
                                    "jelenleg nem használják a programot!\r\rBiztos benne, hogy szeretné felülírni "
                                    "az eddigi összes adatot a korábbi rendszerállapot szerint?"))) {
        return;
    }
    const QString file = platform::desktop().openFileName(form,
                                                          QStringLiteral("Visszatölteni kívánt állomány megadása"),
                                                          mentesPath(),
                                                          QStringLiteral("Összes rendszermentés fájl (*.grs)"));
    if (file.isEmpty()) {
        msg().warning(QStringLiteral("Visszatöltési folyamat megszakítva!"));
        return;
    }
    mentesPathIr(file);
    bool closed = false;
    bool ok = false;
    {
        Disabled disabled(form);
        // Declared after the guard and so destroyed before it: the progress window goes first,
        // then the form is enabled and brought to the front.
        StatusWindow::Shown shown;
        ok = core::TeljesRendszerVisszatoltes(
            session(),
            dataModule().RendszerConnection(),
            file,
            [&] {
                // A full restore concerns all companies, so every connection is closed whichever
                // company is logged in, and the restart follows even if the restore then fails.
                dataModule().closeAll();
                closed = true;
            },
            &shown.window());
    }
    if (ok) {
        msg().information(QStringLiteral("A visszatöltés sikeresen befejeződött!"));
    }
    if (closed) {
        restartWarning();
    }
}

void registerCommands()
{
    const std::pair<QString, void (*)(TCegekForm*)> commands[] = {
        {launchers::CegMentes, &Kivlasztottcgmentse1Click},
        {launchers::RendszerMentes, &Teljesrendszersszescgmentse1Click},
        {launchers::CegVisszatoltes, &Kivlasztottcgvisszatltse1Click},
        {launchers::RendszerVisszatoltes, &Teljesrendszervisszatltse1Click},
    };
    for (const auto& [key, command] : commands) {
        // The lambda copies the function pointer, so it stays valid after the local array is gone.
        launchers::add(key, [command](QWidget* parent) {
            // A launcher passes a plain QWidget; a parent that is no TCegekForm makes the command
            // do nothing.
            if (auto* form = qobject_cast<TCegekForm*>(parent)) {
                command(form);
            }
        });
    }
    kilepes::registerAutomatamentes();
}

} // namespace cegmentes
