#pragma once

#include "a60elonezetrules.h"
#include "abevidoszakrules.h"
#include "browse.h"
#include "registerdialog.h"

#include <QDate>

#include <array>
#include <memory>

class QToolButton;

namespace Ui {
class Ta60elonezetForm;
}

// "A60-as összesítő nyilatkozat": the statement of the period chosen in the period dialog,
// built when the window shows (the return engine with "A60", then GenerateQuery), one tab
// a type with the type's rows and its total. From here it is printed, saved as a workbook
// with a sheet a type, or written as the form-filler's import file. Closing drops the
// statement's tables.
class Ta60elonezetForm : public RegisterDialog
{
    Q_OBJECT
public:
    explicit Ta60elonezetForm(const taxreturns::AbevIdoszak& idoszak, QWidget* parent = nullptr);
    ~Ta60elonezetForm() override;

    // What the statement holds (types 1 to 4); the print and the import file read these.
    QDate IdoszakTol;
    QDate IdoszakIg;
    std::array<int, 5> TipusDarab{};
    std::array<common::Money, 5> TipusOsszeg{};
    bool NincsTetel = true;
    const taxreturns::AbevIdoszak& idoszak() const { return m_idoszak; }

    void GenerateQuery();
    // The rows of a type in the current sort; quiet leaves footer, layout and caption.
    void GenerateSzurtQuery(const QString& tipus, bool quiet);
    void PageControl1Change();
    // The type of the tab shown ("1" to "4").
    QString aktivTipus() const;

    void FeladasActExecute();
    void ListaNyomtatasActExecute();
    void ExcelActExecute();

protected:
    void FormShow() override;
    void done(int result) override;

private:
    bool nincsTetelUzenet();
    QToolButton* tab(int tipus) const;
    void szelessegIgazitas();
    void loadRows();

    using Rows = TypedRowModel<taxreturns::A60Sor>;
    Rows* m_rows;
    std::unique_ptr<Ui::Ta60elonezetForm> m_ui;
    taxreturns::AbevIdoszak m_idoszak;
    QString m_tipus = QStringLiteral("1");
    bool m_epitve = false;
};
