/*
 * Dialog that asks for the four credentials of a NAV Online Számla account, tries them out against
 * the service and stores them with the company's tax number. FormShow loads the stored values;
 * Adatmentes saves, but first has EllenorzesOK check the fields and run the connection test. While
 * that test runs, m_testing blocks a second save and both ways of closing the window.
 * NavBekotesBeallitas is the entry point for callers, who get the stored tax number back, or no
 * value when the dialog was not accepted.
 */
#include "navonlineszamlabeall.h"

#include "common/settings.h"
#include "connections.h"
#include "db/db.h"
#include "messages/messages.h"
#include "navsecrets.h"
#include "navunit.h"
#include "ui_navonlineszamlabeall.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QToolButton>

#include <exception>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

namespace {
// These names open the warnings of MezoEllenorzes, which appends the rest of the sentence, so they
// must read as its subject.
const QString loginLabel = u"A technikai felhasználó neve"_s;
const QString passwordLabel = u"A technikai felhasználó jelszava"_s;
const QString signingLabel = u"Az XML aláírókulcs"_s;
const QString exchangeLabel = u"Az XML cserekulcs"_s;
} // namespace

TNAVOnlineszamlaBeallForm::TNAVOnlineszamlaBeallForm(const QString& taxNumber, QWidget* parent)
    : EditorDialog(u"NAVOnlineszamlaBeallForm"_s, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::TNAVOnlineszamlaBeallForm>())
    , m_adoszam(taxNumber)
{
    m_ui->setupUi(body());
    setWindowTitle(u"NAV Online Számla fiók beállítása"_s);
    setHelpTopic(u"navonlineszamlabeall.htm"_s);
    // The help action is looked up by its object name; when there is none, the dialog simply has
    // no help button.
    if (auto* help = findChild<QAction*>(u"ActSugo"_s)) {
        help->setText(u"Segítség"_s);
        addPanelButton(help)->setObjectName(u"HelpBtn"_s);
    }
    saveButton()->setObjectName(u"OKBtn"_s);
}

TNAVOnlineszamlaBeallForm::~TNAVOnlineszamlaBeallForm() = default;

// The user name is decoded one way and the three secrets another. Adatmentes has to write them
// with the matching counterparts, or the next opening shows unreadable values.
void TNAVOnlineszamlaBeallForm::FormShow()
{
    dbWork([this] {
        m_ui->EditTechUser->setText(decodeNavLogin(common::CegBeallitasOlvas(u"NAVONLINE-USER"_s, QString())));
        m_ui->EditTechPass->setText(unprotectNavSecret(common::CegBeallitasOlvas(u"NAVONLINE-PASSWORD"_s, QString())));
        m_ui->EditXMLAlairokulcs->setText(
            unprotectNavSecret(common::CegBeallitasOlvas(u"NAVONLINE-XMLALAIRO"_s, QString())));
        m_ui->EditXMLCserekulcs->setText(
            unprotectNavSecret(common::CegBeallitasOlvas(u"NAVONLINE-XMLCSERE"_s, QString())));
    });
    m_ui->EditTechUser->setFocus();
}

bool TNAVOnlineszamlaBeallForm::MezoEllenorzes(QLineEdit* edit, const QString& label)
{
    // The trimmed text goes back into the field, so the connection test and the save use exactly
    // the value checked here. The password is checked just for being empty, while the login must
    // have 6 to 15 characters and the two keys exactly 32 and 16.
    edit->setText(edit->text().trimmed());
    const qsizetype n = edit->text().size();
    QString problem;
    if (n == 0) {
        problem = label + u" nem lehet üres!"_s;
    } else if (edit == m_ui->EditTechUser && (n < 6 || n > 15)) {
        problem = label + u" hossza nem megfelelő (min. 6, max. 15 karakter hosszú lehet)!"_s;
    } else if (edit == m_ui->EditXMLAlairokulcs && n != 32) {
        problem = label + u" hossza nem megfelelő, pontosan 32 karaktert adjon meg!"_s;
    } else if (edit == m_ui->EditXMLCserekulcs && n != 16) {
        problem = label + u" hossza nem megfelelő, pontosan 16 karaktert adjon meg!"_s;
    }
    if (problem.isEmpty()) {
        return true;
    }
    // The focus moves before the warning, so the user is in the faulty field once the message is
    // closed.
    edit->setFocus();
    platform::messages().warning(problem);
    return false;
}

bool TNAVOnlineszamlaBeallForm::EllenorzesOK()
{
    // Evaluation stops at the first field that fails, so one warning appears at a time, in the
    // order of the fields listed here.
    if (!MezoEllenorzes(m_ui->EditTechUser, loginLabel) || !MezoEllenorzes(m_ui->EditTechPass, passwordLabel)
        || !MezoEllenorzes(m_ui->EditXMLAlairokulcs, signingLabel)
        || !MezoEllenorzes(m_ui->EditXMLCserekulcs, exchangeLabel)) {
        return false;
    }
    const QList<QLineEdit*> edits = {
        m_ui->EditTechUser, m_ui->EditTechPass, m_ui->EditXMLAlairokulcs, m_ui->EditXMLCserekulcs};
    // The cursor and the edits come back however the test ends.
    struct Running
    {
        // Holds references, so the form and the list of edits must outlive it; both are set up
        // before the guard is created.
        TNAVOnlineszamlaBeallForm& form;
        const QList<QLineEdit*>& edits;
        Running(TNAVOnlineszamlaBeallForm& f, const QList<QLineEdit*>& e)
            : form(f)
            , edits(e)
        {
            form.m_testing = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            for (QLineEdit* edit : edits) {
                edit->setEnabled(false);
            }
        }
        ~Running()
        {
            for (QLineEdit* edit : edits) {
                edit->setEnabled(true);
            }
            QApplication::restoreOverrideCursor();
            form.m_testing = false;
        }
    };
    int result = 0;
    {
        // The inner block ends the guard before a message is shown. Without it the warnings below
        // would appear under the wait cursor, with the fields still disabled.
        Running running(*this, edits);
        try {
            result = navUnit().Tokentesztbeall(m_adoszam.trimmed(),
                                               m_ui->EditTechUser->text(),
                                               m_ui->EditTechPass->text(),
                                               m_ui->EditXMLAlairokulcs->text(),
                                               m_ui->EditXMLCserekulcs->text());
        } catch (const std::exception&) {
            // An exception counts as a failed connection and gets the same message as a result of
            // 0.
            result = 0;
        }
    }
    // A result of 1 blames the exchange key and 0 the connection as a whole; other values count as
    // success.
    if (result == 1) {
        platform::messages().warning(
            u"A megadott XML cserekulcs nem megfelelő! Az adatok begépelésénél ügyeljen a kis- "
            "és nagybetűk helyes megadására!"_s);
        return false;
    }
    if (result == 0) {
        platform::messages().warning(u"A tesztkapcsolat nem sikerült! Az adatok begépelésénél ügyeljen a kis- és "
                                     "nagybetűk helyes megadására!"_s);
        return false;
    }
    return true;
}

bool TNAVOnlineszamlaBeallForm::Adatmentes()
{
    // A save requested while the test is still running is turned away, so a second test cannot
    // start inside the first.
    if (m_testing) {
        return false;
    }
    saveButton()->setFocus();
    if (!EllenorzesOK()) {
        return false;
    }
    const QString adoszam = m_adoszam.trimmed();
    const QList<std::pair<QString, QString>> values = {
        {u"NAVONLINE-USER"_s, encodeNavLogin(m_ui->EditTechUser->text())},
        {u"NAVONLINE-PASSWORD"_s, protectNavSecret(m_ui->EditTechPass->text())},
        {u"NAVONLINE-XMLALAIRO"_s, protectNavSecret(m_ui->EditXMLAlairokulcs->text())},
        {u"NAVONLINE-XMLCSERE"_s, protectNavSecret(m_ui->EditXMLCserekulcs->text())},
        {u"CEG_ADOSZAM"_s, adoszam},
    };
    // All five or none: a technical user half stored would pass for a connection.
    bool stored = false;
    dbWork([&] {
        const QSqlDatabase company = dataModule().MainConnection();
        db::Transaction t(company);
        for (const auto& [key, value] : values) {
            // Leaving here skips the commit and keeps stored false, so a single failed write makes
            // the whole save fail.
            if (!common::CegBeallitasIr(company, key, value)) {
                return;
            }
        }
        t.commit();
        // Set after the commit, so an earlier exit from the work cannot be taken for a finished
        // save.
        stored = true;
    });
    if (!stored) {
        return false;
    }
    // Remembered once the values are stored, because NavBekotesBeallitas hands this number to its
    // caller as the saved one.
    m_mentettAdoszam = adoszam;
    platform::messages().information(u"A NAV bekötés sikeresen befejeződött!"_s);
    return true;
}

void TNAVOnlineszamlaBeallForm::reject()
{
    // QDialog calls reject for the Escape key, so this stops the dialog from being dismissed in
    // the middle of a test.
    if (!m_testing) {
        EditorDialog::reject();
    }
}

void TNAVOnlineszamlaBeallForm::closeEvent(QCloseEvent* e)
{
    // Closing the window arrives as an event of its own and needs the same guard; ignoring the
    // event keeps the window open.
    if (m_testing) {
        e->ignore();
        return;
    }
    EditorDialog::closeEvent(e);
}

std::optional<QString> NavBekotesBeallitas(const QString& taxNumber, QWidget* parent)
{
    // Runs the dialog modally and blocks until it is closed. The number returned is the trimmed
    // form that was stored, which may differ from taxNumber in its surrounding spaces.
    TNAVOnlineszamlaBeallForm form(taxNumber, parent);
    if (form.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return form.MentettAdoszam();
}
