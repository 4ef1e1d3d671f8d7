/*
 * Drives the pages that the import wizards share, from choosing the file to reading the sheet. A
 * derived wizard hands its widgets to setupPages once, and restorePages then fills them from the
 * registry section and opens page 0. TovabbClick handles leaving page 0 itself and passes later
 * pages to the virtual nextPage; the derived wizard calls readSheet from there, which moves to
 * page 2 and may call TovabbClick again. The busy flag, held by a Busy object, makes TovabbClick,
 * VisszaClick and done return without effect.
 */
#include "importwizard.h"

#include "common/settings.h"
#include "common/text.h"
#include "messages/messages.h"
#include "widgets/desktop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>

using namespace Qt::Literals::StringLiterals;

ImportWizard::ImportWizard(const QString& formName, const QString& registrySection, QWidget* parent)
    : BaseDialog(formName, Kind::Resizable, parent)
    , m_section(registrySection)
{}

void ImportWizard::setupPages(const Pages& pages, QComboBox* firstColumn)
{
    // The pointers are null until this assignment, so setupPages has to run before any other
    // method that touches m_pages.
    m_pages = pages;
    m_firstColumn = firstColumn;
    for (QComboBox* c : m_pages.columns) {
        c->addItems(columnLetters());
    }
    // Zero digits must be allowed: QLineEdit holds back editingFinished while its validator is not
    // satisfied, so an emptied box would otherwise never be set back to a row number.
    static const QRegularExpression digits(u"[0-9]{0,5}"_s);
    for (QLineEdit* e : {m_pages.firstRow, m_pages.lastRow}) {
        e->setValidator(new QRegularExpressionValidator(digits, e));
        // A row that is not a positive number is the first one.
        connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(QString::number(invoices::SorSzam(e->text()))); });
    }
    addPanelButton(m_pages.back);
    addPanelButton(m_pages.next);
    addPanelStretch();
    addPanelButton(m_pages.cancel);
    connect(m_pages.next, &QAction::triggered, this, &ImportWizard::TovabbClick);
    connect(m_pages.back, &QAction::triggered, this, &ImportWizard::VisszaClick);
    connect(m_pages.cancel, &QAction::triggered, this, &QDialog::reject);
    connect(m_pages.browse, &QPushButton::clicked, this, [this] {
        const QString path = platform::desktop().openFileName(
            this, u"Fájlnév megadása"_s, QFileInfo(m_pages.fileName->text()).path(), u"Excel fájlok (*.xls *.xlsx)"_s);
        // An empty path means the file dialog was cancelled; the earlier name then stays.
        if (!path.isEmpty()) {
            m_pages.fileName->setText(path);
        }
    });
}

void ImportWizard::restorePages()
{
    m_pages.fileName->setText(reg(u"XLSutvonal-file"_s, QString()));
    m_pages.firstRow->setText(reg(u"Indulosor"_s, u"2"_s));
    m_pages.lastRow->setText(reg(u"Zarosor"_s, u"2"_s));
    // A stored letter that is not in the list leaves the box empty.
    for (QComboBox* c : m_pages.columns) {
        // findText gives -1 for an unknown letter, which max turns into 0, the blank entry. The
        // box's object name is the registry key, the same one storeColumns writes.
        c->setCurrentIndex(std::max(0, c->findText(reg(c->objectName(), QString()))));
    }
    showPage(0);
    m_pages.browse->setFocus();
}

bool ImportWizard::fileAccepted()
{
    const QString path = m_pages.fileName->text();
    const QString failure = invoices::ImportFajlEllenorzes(path);
    if (!failure.isEmpty()) {
        platform::messages().warning(failure);
        m_pages.browse->setFocus();
        return false;
    }
    // Stored only after the file has passed its check, so a refused path does not replace the last
    // accepted one. The row texts go through SorSzam again, as readSheet does too.
    setReg(u"XLSutvonal-file"_s, path);
    setReg(u"Indulosor"_s, QString::number(invoices::SorSzam(m_pages.firstRow->text())));
    setReg(u"Zarosor"_s, QString::number(invoices::SorSzam(m_pages.lastRow->text())));
    return true;
}

bool ImportWizard::columnsGiven(const QList<QComboBox*>& mandatory)
{
    for (QComboBox* c : mandatory) {
        // Column 0 stands for a blank box; real columns count from 1.
        if (column(c) == 0) {
            platform::messages().warning(u"Kérem, adja meg az oszlop betűjelét!"_s);
            c->setFocus();
            return false;
        }
    }
    return true;
}

void ImportWizard::storeColumns(const QList<QComboBox*>& boxes)
{
    for (QComboBox* c : boxes) {
        setReg(c->objectName(), c->currentText());
    }
}

void ImportWizard::showPage(int page)
{
    m_pages.lapok->setCurrentIndex(page);
    m_pages.back->setVisible(page > 0);
    // With four pages this is index 3. The window is only enlarged here; VisszaClick undoes it.
    if (page == m_pages.lapok->count() - 1) {
        showMaximized(); // the preview has the whole screen
    }
}

void ImportWizard::TovabbClick()
{
    if (busy()) {
        return;
    }
    const int page = m_pages.lapok->currentIndex();
    if (page > 0) {
        // Page 0 is the shared one; filePageAccepted is asked only when fileAccepted has passed,
        // so the user gets one warning at a time.
        nextPage(page);
    } else if (fileAccepted() && filePageAccepted()) {
        showPage(1);
        m_firstColumn->setFocus();
    }
}

void ImportWizard::VisszaClick()
{
    if (busy()) {
        return;
    }
    const int page = m_pages.lapok->currentIndex();
    // Tested before the page changes, because showPage does not bring back the normal size.
    if (page == m_pages.lapok->count() - 1) {
        showNormal();
    }
    if (page > 0) {
        showPage(page - 1);
    }
}

void ImportWizard::readSheet(const SheetReader& read)
{
    showPage(2);
    const QString path = m_pages.fileName->text();
    const int first = invoices::SorSzam(m_pages.firstRow->text());
    const int last = invoices::SorSzam(m_pages.lastRow->text());
    const auto opened = spreadsheet::openWorkbook(path, {first, last});
    if (!opened.workbook) {
        platform::messages().warning(spreadsheet::openFailureText(opened.failure, path));
        showPage(0);
        m_pages.browse->setFocus();
        return;
    }
    m_pages.log->clear();
    // Declared outside the reading so that a failed read leaves the defaults: 0 rows and an empty
    // log.
    SheetRead result;
    bool ok = false;
    {
        // This block must end before the TovabbClick call below, which would return at once while
        // the wizard is still busy.
        Busy b(*this);
        ok = dbWork([&] {
            result = read(*opened.workbook, first, last, [this](int i, int n) {
                m_pages.progress->setText(u"Sorok beolvasása folyamatban (%1/%2)"_s.arg(i).arg(n));
            });
        });
    }
    m_pages.progress->setText(u"Sorok beolvasása kész (%1 db)"_s.arg(result.rows));
    m_pages.log->setPlainText(result.log.join(u'\n'));
    // Tested before the log, since a failed read also leaves the log empty and would otherwise
    // move on to the next page.
    if (!ok) {
        showPage(0);
        m_pages.browse->setFocus();
    } else if (result.log.isEmpty()) {
        TovabbClick();
    }
}

// QDialog's accept() and reject() both end in this virtual method, so returning here keeps the
// wizard open while a long step still uses its members.
void ImportWizard::done(int result)
{
    if (busy()) {
        return;
    }
    BaseDialog::done(result);
}

// The flag is a plain bool that the destructor clears, so one Busy at a time may exist for a
// wizard.
ImportWizard::Busy::Busy(ImportWizard& wizard)
    : m_wizard(wizard)
{
    m_wizard.m_busy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

ImportWizard::Busy::~Busy()
{
    QApplication::restoreOverrideCursor();
    m_wizard.m_busy = false;
}

QString ImportWizard::reg(const QString& key, const QString& defaultValue) const
{
    return common::RegBeallitasOlvas(true, m_section, key, defaultValue);
}

void ImportWizard::setReg(const QString& key, const QString& value) const
{
    common::RegBeallitasIr(true, m_section, key, value);
}

QStringList ImportWizard::columnLetters()
{
    // Blank, then "A" .. "IV", the 256 columns of an .xls sheet.
    QStringList letters{QString()};
    // The size includes the blank entry, so the loop stops at 257 items. A letter's index is
    // thereby its column number: "A" is at 1, "Z" at 26 and "AA" at 27.
    for (QString letter = u"A"_s; letters.size() <= 256; letter = common::KovetkezoOszlopBetu(letter)) {
        letters.append(letter);
    }
    return letters;
}

int ImportWizard::column(const QComboBox* box)
{
    return spreadsheet::columnIndex(box->currentText());
}
