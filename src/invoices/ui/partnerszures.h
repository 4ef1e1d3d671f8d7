#pragma once

#include "basedialog.h"
#include "partnernyilvrules.h"

#include <memory>

namespace Ui {
class TPartnerSzuresForm;
}

// The criteria of the partner register. It edits the register's criteria value and gives it
// back only on "Rendben"; no way of closing passes while no partner type is ticked.
class TPartnerSzuresForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TPartnerSzuresForm(invoices::PartnerSzures& szures, QWidget* parent = nullptr);
    ~TPartnerSzuresForm() override;

    void SzuresTorlese();
    bool EllenorzesOk();
    void done(int result) override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const invoices::PartnerSzures& s);
    invoices::PartnerSzures read() const;

    invoices::PartnerSzures& m_szures;
    std::unique_ptr<Ui::TPartnerSzuresForm> m_ui;
};
