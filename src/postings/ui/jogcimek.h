#pragma once

#include "browse.h"
#include "jogcimlista.h"
#include "kimutatasexcel.h"
#include "registerdialog.h"
#include "streamedrows.h"

#include <memory>
#include <optional>

class QLabel;
class QMenu;

namespace Ui {
class TJogcimekForm;
}

// The posting-title register, and the title picker of the filters, the line dialog and
// the invoice import. It lists the titles the filter criteria (kept by the opener) let
// through; the rows stream in and the count comes when it is read.
class TJogcimekForm : public RegisterDialog
{
    Q_OBJECT
public:
    TJogcimekForm(postings::JogcimSzuresFeltetelek& feltetelek, QWidget* parent = nullptr);
    ~TJogcimekForm() override;

    // Set by the opener: -1 register; 0 or more picker, above 0 also the title to stand on.
    int KivalasztandoID = -1;
    QString KeresoMezoNev; // "GYORSKOD", "MEGNEVEZES" or empty: the user's preference
    QString KeresoSzoveg;  // picker only: put into the search box

    // The current row (after OK in picker mode).
    std::optional<postings::JogcimListaSor> kivalasztott() const;
    const QStringList& szuresLeiras() const { return m_leiras; }
    // The whole list in the grid's order (read to its end first).
    QList<postings::JogcimListaSor> sorok() const;

    void GenerateQuery();
    void Frissites(int id);
    void SzerkesztesMeghivasa(int id, int masolando);
    void UjActionExecute() { SzerkesztesMeghivasa(0, 0); }
    void ModositActExecute();
    void MasolasActExecute();
    void ToroltActExecute();
    void ToroltVisszaActExecute();
    void SzuresActExecute();
    void SzuresKiActExecute();
    void ExcelActExecute();
    void NyomtatasActExecute();

protected:
    void FormShow() override;
    bool rowsComplete() override { return m_stream->complete(); }
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void readList();
    void showCount();
    bool pickerMode() const { return KivalasztandoID >= 0; }
    bool uresLista() const;
    void updateHiddenActions();

    using Rows = TypedRowModel<postings::JogcimListaSor>;
    Rows* m_rows;
    StreamedRows<postings::JogcimListaSor>* m_stream;
    int m_positionId = 0;
    int m_count = -1; // not read yet
    std::unique_ptr<Ui::TJogcimekForm> m_ui;
    postings::JogcimSzuresFeltetelek& m_c;
    QStringList m_leiras;
    QLabel* m_sortCaption;
    QLabel* m_mark;
    QLabel* m_offLink;
    QLabel* m_header;
    QMenu* m_sajatMenu;
    QMenu* m_egyebMenu;
};

struct JogcimTallozasBeallitas
{
    int KivalasztandoID = 0;
    QString KeresoMezoNev;
    QString KeresoSzoveg;
    int penzmozgas = 2; // 0 "csak bevételek", 1 "csak kiadások", 2 all
    double AfaSzazalekSzures = -1;
};

// The register as a picker: after the right and single-instance checks, the active titles
// with the caller's presets; the chosen title, or nothing.
std::optional<postings::JogcimListaSor> JogcimTallozas(QWidget* parent, const JogcimTallozasBeallitas& b);

// The spreadsheet export of the list: the grid's visible columns in their shown order, then
// "Rejtett" ("Igen" for a hidden title, whose cells are filled with the hidden-row colour).
core::ExportTabla JogcimExportTabla(const TJogcimekForm& form);

// Registers the register for the main window and the picker for the line dialog.
void registerJogcimek();
