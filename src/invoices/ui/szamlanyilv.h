#pragma once

#include "registerdialog.h"
#include "streamedrows.h"
#include "szamlanyilvrules.h"

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TSzamlanyilvForm;
}

class QLabel;
class TSzamlaSzuresForm;

using SzamlaRows = TypedRowModel<invoices::SzamlaSor>;

// The invoice register of one type: the invoices passing the filter's criteria, coloured
// by settlement state, with totals in the footer; new, modify, copy and delete through
// invoice entry, the settlements, print and export. As a picker (KivalasztandoID >= 0) it
// closes with the chosen row. The rows stream in from the end the cursor starts at; the
// count and the totals come when they are read.
class TSzamlanyilvForm : public RegisterDialog
{
    Q_OBJECT
public:
    // The filter window exists for as long as the register; it holds the type.
    explicit TSzamlanyilvForm(TSzamlaSzuresForm* szures, QWidget* parent = nullptr);
    ~TSzamlanyilvForm() override;

    int KivalasztandoID = -1;

    // The session's invoice period as the filter's date range.
    void InduloElsoalaphelyzet();
    void GenerateQuery();
    void Frissites(int positionId);
    void CalcOsszesen();
    void KiallitMeghiv(int editId, int copyId);

    QString SzamlaTipus() const;
    // The whole list in the grid's order (read to its end first); the current (chosen) row.
    QList<invoices::SzamlaSor> sorok();
    std::optional<invoices::SzamlaSor> aktualisSor() const;
    const invoices::SzamlaOsszesen& osszesen();
    const QStringList& SzuresLeiras() const { return m_leiras; }
    bool szurt() const { return m_szurt; }

protected:
    void FormShow() override;
    bool rowsComplete() override { return m_stream->complete(); }
    void done(int result) override;

private:
    void readList();
    void torles();
    void kiegyenlites();
    void szures();
    void szuresKi();
    void nyomtatas();
    void excel();
    void egyeb();
    void partnerAdatlap();
    void onlineImport();
    void import(const QString& key);
    void updateCaption();

    std::unique_ptr<Ui::TSzamlanyilvForm> m_ui;
    TSzamlaSzuresForm* m_szures;
    SzamlaRows* m_rows;
    StreamedRows<invoices::SzamlaSor>* m_stream;
    QLabel* m_sortCaption;
    QLabel* m_filterMark;
    QLabel* m_filterOff;
    invoices::SzamlaLekerdezes m_query;
    invoices::SzamlaOsszesen m_osszesen;
    bool m_osszesenRead = false;
    QStringList m_leiras;
    bool m_szurt = false;
    int m_frissitesUtaniID = 0;
};

// The opening protocol of every opener: the type's right, the busy check of both windows,
// the filter with its defaults and the opener's presets, then the register. As a picker
// (kivalasztando >= 0) the chosen invoice, else nothing.
std::optional<invoices::SzamlaSor>
SzamlanyilvMegnyitas(QWidget* parent,
                     const QString& tipus,
                     int kivalasztando,
                     bool init,
                     const std::function<void(invoices::SzamlaSzuresKriteriumok&)>& preset = {});

// Registers the main window's two registers and posting entry's invoice picker.
void registerSzamlanyilv();
