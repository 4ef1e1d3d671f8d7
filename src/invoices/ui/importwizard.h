#pragma once

#include "basedialog.h"
#include "importolvasas.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The frame of the spreadsheet import wizards (outgoing invoices, partners): pages changed
// by "Tovább" and "Vissza" only, the file page (the file with its row range), the column
// letters, the reading of the sheet with its progress and check log, the user's last
// choices in a registry section of the wizard's own, and the busy state during which the
// buttons and closing are ignored. The wizard adds its own pages and rules.
class ImportWizard : public BaseDialog
{
    Q_OBJECT
public:
    void done(int result) override;

    // "Tovább": the file page's checks, then the wizard's own; every later page is the
    // wizard's (nextPage). Nothing while busy.
    void TovabbClick();
    void VisszaClick();

protected:
    // The widgets of the wizard's form that the shared pages use.
    struct Pages
    {
        QStackedWidget* lapok = nullptr;
        QLineEdit* fileName = nullptr;
        QPushButton* browse = nullptr;
        QLineEdit* firstRow = nullptr;
        QLineEdit* lastRow = nullptr;
        QList<QComboBox*> columns; // the column-letter boxes kept under their names
        QLabel* progress = nullptr;
        QPlainTextEdit* log = nullptr;
        QAction* next = nullptr;
        QAction* back = nullptr;
        QAction* cancel = nullptr;
    };

    ImportWizard(const QString& formName, const QString& registrySection, QWidget* parent);
    // The shared pages of a wizard's form, whose widgets have the same names in every wizard.
    template <typename Form>
    static Pages pagesOf(Form& ui)
    {
        return {ui.Lapok,
                ui.FilenevKiir,
                ui.TallozasBtn,
                ui.EditInduloSor,
                ui.EditZaroSor,
                ui.Lap2->template findChildren<QComboBox*>(),
                ui.HaladasLabel,
                ui.EllenorNaplo,
                ui.ActTovabb,
                ui.ActVissza,
                ui.ActMegse};
    }
    // After the form's setupUi: the letters, the row boxes, the browse button and the panel;
    // firstColumn gets the focus when the column page opens.
    void setupPages(const Pages& pages, QComboBox* firstColumn);

    // What the wizard checks on the file page besides the file (the partner code column).
    virtual bool filePageAccepted() { return true; }
    // "Tovább" on a later page.
    virtual void nextPage(int page) = 0;

    // On show: the file, the rows and the letters as the user left them; the first page.
    void restorePages();
    // The first mandatory box without a letter is warned of and gets the focus.
    bool columnsGiven(const QList<QComboBox*>& mandatory);
    void storeColumns(const QList<QComboBox*>& boxes);
    // The last page, the preview, is shown maximized; "Vissza" from it restores the size.
    void showPage(int page);

    // The reading page after the column letters: read gets the workbook, the row range and
    // the progress, and gives the accepted rows' count and the check log. When the file
    // cannot be opened or a database error stops the reading, the wizard is back on the
    // file page; when the log stays empty, it goes on as if "Tovább" were pressed.
    struct SheetRead
    {
        qsizetype rows = 0;
        QStringList log;
    };
    using SheetReader =
        std::function<SheetRead(const spreadsheet::Workbook&, int first, int last, const invoices::SorHaladas&)>;
    void readSheet(const SheetReader& read);

    // The hourglass of a long step, during which "Tovább", "Vissza" and closing are ignored.
    class Busy
    {
    public:
        explicit Busy(ImportWizard& wizard);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        ImportWizard& m_wizard;
    };
    bool busy() const { return m_busy; }

    QString reg(const QString& key, const QString& defaultValue) const;
    void setReg(const QString& key, const QString& value) const;
    static QStringList columnLetters();
    static int column(const QComboBox* box);

private:
    bool fileAccepted();

    QString m_section;
    Pages m_pages;
    QComboBox* m_firstColumn = nullptr;
    bool m_busy = false;
};
