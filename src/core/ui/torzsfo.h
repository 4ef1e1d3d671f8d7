#pragma once

#include "basedialog.h"
#include "browse.h"
#include "torzsadatok.h"

#include <memory>

class QMenu;
class QTableView;

namespace Ui {
class TTorzsfoForm;
}

// The master-data window: the category tree, one grid per category, and the editor.
class TTorzsfoForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TTorzsfoForm(QWidget* parent = nullptr);
    ~TTorzsfoForm() override;

    void UjActExecute();
    void ModositActExecute();
    void TorlesActExecute();
    void FrissitActExecute();

    // The chosen category and its grid.
    const core::TorzsKategoria& kategoria() const;
    QTableView* currentGrid() const;
    BrowseModel* currentModel() const;
    BrowseController* currentBrowse() const;

protected:
    void FormShow() override;

private:
    struct Page
    {
        QTableView* grid;
        BrowseModel* model;
        BrowseController* browse;
    };
    void fcTreeView1Change();
    Page& page();
    const Page& page() const;
    void edit(int id);

    std::unique_ptr<Ui::TTorzsfoForm> m_ui;
    QList<Page> m_pages;
    QMenu* m_popup;
};

// Registers the window as the main window's "&Törzsadatok".
void registerTorzsadatok();
