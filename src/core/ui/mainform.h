#pragma once

#include "singleinstance.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;

namespace Ui {
class TMainForm;
}

// The main window: the header with the program name, the company line and its links, the
// background picture, the first-start note and the bottom panel of eight buttons.
class TMainForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Operations used by other windows.
    void SzinekBeallitasa();
    void FeliratCegnevKiirasFrissites();
    void CegesLinkekIgazitasa();
    bool Cegbelepes();
    void ModulFuggoEljaras();
    // The saved document's id, 0 when nothing was saved (or the entry is not there yet).
    int KonyvelesRogzitMeghiv(int id, int source, const QString& mode, const QString& caller);
    int SzamlaRogzitMeghiv(int id, int source, const QString& type, const QString& caller);
    bool HatterkepBetoltese(const QString& path);

    // Start-up decides which company links the user sees.
    void setLinks(bool adminLinks, bool companyChoiceLink);

    // The link actions.
    void LabelCegValasztasClick();
    void LabelCegKarbClick();
    void LabelUserKarbClick();
    void LabelJelszoModClick();
    void LabelNevjegyClick();

    // What ends the program (the message loop); tests replace it.
    std::function<void(int)> endProgram;
    // The short date format the start-up checks read (the desktop's by default).
    QString shortDateFormat;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormShow();
    void buildMenus();
    // Runs a launcher of another subsystem after its right check.
    void launch(const QString& key, const QString& rightCode);
    void SzamlakListaMeghivasa(const QString& type);
    void firstStartNoteOff();
    void changeBackgroundPicture();
    bool administratorWindowMayOpen(const QString& formName);

    std::unique_ptr<Ui::TMainForm> m_ui;
    SingleInstance m_single;
    QMenu* KonyvelesMenu;
    QMenu* BizonylatokMenu;
    QMenu* KimutMenu;
    QMenu* HatterkepMenu;
    bool m_shownOnce = false;
    bool m_noteArmed = false;
};
