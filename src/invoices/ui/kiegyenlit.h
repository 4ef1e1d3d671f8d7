#pragma once

#include "registerdialog.h"

#include <memory>

namespace Ui {
class TKiegyenlitForm;
}

class QLabel;

// One invoice's settlement state and the postings that settle it; new and changed
// settlements go through posting entry, deletions through the posting delete. It holds no
// data of its own: every figure is read again after each change.
class TKiegyenlitForm : public RegisterDialog
{
    Q_OBJECT
public:
    explicit TKiegyenlitForm(QWidget* parent = nullptr);
    ~TKiegyenlitForm() override;

    int KiegyenlitendoSzamlaID = 0;
    bool Valtozott = false; // a settlement was added, changed or deleted

    bool GenerateQuery();
    void Frissites(int positionId);

protected:
    void FormShow() override;

private:
    void ujTetel();
    void modositas();
    void torles();

    std::unique_ptr<Ui::TKiegyenlitForm> m_ui;
    QLabel* m_szamlaszam;
    QLabel* m_ugyfelnev;
    QLabel* m_fizetendo;
    QLabel* m_kifizetve;
    QLabel* m_harmadikFelirat;
    QLabel* m_harmadikErtek;
    QString m_tipus;
    bool m_nyitott = false; // the invoice is not settled to the forint
};
