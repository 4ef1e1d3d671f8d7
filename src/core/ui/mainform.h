#pragma once

#include "singleinstance.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class LinkLabel;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

// The stretched background picture of the main window.
class HatterkepWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HatterkepWidget(QWidget* parent = nullptr);
    void setPicture(const QPixmap& p);
    bool hasPicture() const { return !m_picture.isNull(); }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QPixmap m_picture;
};

// The main window: the header with the program name, the company line and its links, the
// background picture, the first-start note and the bottom panel of eight buttons.
class TMainForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QFrame* Shape1;
    QLabel* Image1;
    QLabel* AblakFejFelirat;
    QFrame* Shape2;
    QLabel* FeliratCegnev;
    LinkLabel* LabelCegValasztas;
    LinkLabel* LabelCegKarb;
    LinkLabel* LabelUserKarb;
    LinkLabel* LabelJelszoMod;
    QLabel* LabelV;
    LinkLabel* LabelVerzio;
    LinkLabel* LabelNevjegy;
    QToolButton* HelpBtn;
    HatterkepWidget* ImgHatterkep;
    QFrame* FigyelemShape;
    QLabel* FigyelemLabel;
    QFrame* GombPanel;
    QToolButton* TorzsBtn;
    QToolButton* BeallBtn;
    QToolButton* KilepBtn;
    QToolButton* PartnerekBtn;
    QToolButton* JogcimekBtn;
    QToolButton* KonyvelesBtn;
    QToolButton* BizonylatokBtn;
    QToolButton* KimutBtn;
    QMenu* KonyvelesMenu;
    QMenu* BizonylatokMenu;
    QMenu* KimutMenu;
    QMenu* HatterkepMenu;

    // Operations used by other windows.
    void SzinekBeallitasa();
    void FeliratCegnevKiirasFrissites();
    void CegesLinkekIgazitasa();
    bool Cegbelepes();
    void ModulFuggoEljaras();
    void KonyvelesRogzitMeghiv(int id, int source, const QString& mode, const QString& caller);
    void SzamlaRogzitMeghiv(int id, int source, const QString& type, const QString& caller);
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
    std::function<void(int)> programVege;
    // The short date format the start-up test reads (the desktop's by default).
    QString rovidDatumFormatum;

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
    void HatterkepValtoztatas();

    SingleInstance m_single;
    bool m_shownOnce = false;
    bool m_noteArmed = false;
};
