#pragma once

#include "editordialog.h"
#include "printing/printing.h"

#include <QMarginsF>

#include <memory>

namespace Ui {
class TNyomtBeallForm;
}

// "Nyomtató beállítások": printer, tray, copies, pages, margins and duplex of one preview's
// prints. Nothing is stored: the preview applies the values to its own job.
class TNyomtBeallForm : public EditorDialog
{
    Q_OBJECT
public:
    enum class Pages { All, Current, Part };
    struct Values
    {
        QString printer; // as shown: "Alapértelmezett" for the default
        QString tray;
        int copies = 1;
        Pages pages = Pages::All;
        QString from;
        QString to;
        int top = 0;
        int bottom = 0;
        bool duplex = false;
    };

    explicit TNyomtBeallForm(QWidget* parent = nullptr);
    ~TNyomtBeallForm() override;

    void setValues(const printing::JobSettings& job, const QMarginsF& margins, const QString& range);
    Values values() const;

protected:
    void FormShow() override;
    bool Adatmentes() override;

private:
    void fillTrays(const QString& current);
    void pageChoiceChanged();
    void marginEdited();

    std::unique_ptr<Ui::TNyomtBeallForm> m_ui;
};
