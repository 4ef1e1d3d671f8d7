/*
 * Turns a picture name into an icon by way of a fixed table that pairs each name with an icon
 * theme name and a Qt standard picture. A request passes through the cache, the table, the icon
 * theme and the application style in that order, and ends at a drawn square, so even an unknown
 * name gets a picture. One shared store serves the whole program, and its constructor prepares
 * Qt's theme search before the first lookup. Fallbacks are cached like theme icons, so a name that
 * once fell back keeps that picture until the program ends.
 */
#include "keptar.h"

#include "rights.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyle>

namespace {

// The rows hold string literals and live as long as the program, so a pointer to a row never goes
// stale.
struct Picture
{
    // The lookup key, matched exactly and with case: "Uj" and "smuj" are separate rows.
    const char* name;
    // Several rows may share a theme name: "Jogcimek" and "BigJogcimek" both give "view-list", and
    // the size comes from the caller, not from the row.
    const char* theme;
    // Used only when the theme returns a null icon for the row.
    QStyle::StandardPixmap fallback;
};

// "sm" are small glyphs, "Big" the header pictures of the windows.
const Picture pictures[] = {
    {"Ikon", "accessories-calculator", QStyle::SP_ComputerIcon},
    {"Jogcimek", "view-list", QStyle::SP_FileDialogListView},
    {"BigJogcimek", "view-list", QStyle::SP_FileDialogListView},
    {"BigBizonylat", "x-office-document", QStyle::SP_FileIcon},
    {"smjogcim", "view-list", QStyle::SP_FileDialogListView},
    {"Konyveles", "accessories-text-editor", QStyle::SP_FileDialogDetailedView},
    {"BigKonyveles", "accessories-text-editor", QStyle::SP_FileDialogDetailedView},
    {"smSzurMemo", "edit-find", QStyle::SP_FileDialogContentsView},
    {"smAutKitoltes", "edit-paste", QStyle::SP_DialogApplyButton},
    {"Adatfeladas", "mail-send", QStyle::SP_ArrowUp},
    {"smFrissit16", "view-refresh", QStyle::SP_BrowserReload},
    {"BigNyitoegyenleg", "accessories-calculator", QStyle::SP_DriveHDIcon},
    {"BigNyitoegyenlegBlue", "accessories-calculator", QStyle::SP_DriveHDIcon},
    {"Partnerek", "system-users", QStyle::SP_DirHomeIcon},
    {"Rendben", "emblem-ok", QStyle::SP_DialogOkButton},
    {"nagyit", "zoom-in", QStyle::SP_ArrowUp},
    {"kicsinyit", "zoom-out", QStyle::SP_ArrowDown},
    {"Megse", "process-stop", QStyle::SP_DialogCancelButton},
    {"Modosit", "document-edit", QStyle::SP_FileDialogDetailedView},
    {"Szures", "edit-find", QStyle::SP_FileDialogContentsView},
    {"Torles", "edit-delete", QStyle::SP_TrashIcon},
    {"Uj", "document-new", QStyle::SP_FileIcon},
    {"SzuresKi", "edit-clear", QStyle::SP_DialogResetButton},
    {"Masolas", "edit-copy", QStyle::SP_FileLinkIcon},
    {"Xlskep", "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
    {"Nyomtatas", "document-print", QStyle::SP_FileDialogDetailedView},
    {"BlueNyomtatas", "document-print", QStyle::SP_FileDialogDetailedView},
    {"pdf", "x-office-document", QStyle::SP_FileIcon},
    {"beallitasok", "preferences-system", QStyle::SP_FileDialogInfoView},
    {"Bluebeallitasok", "preferences-system", QStyle::SP_FileDialogInfoView},
    {"GreenNyomtatas", "document-print", QStyle::SP_FileDialogDetailedView},
    {"GreenGrayRendben", "emblem-ok", QStyle::SP_DialogOkButton},
    {"Elozo", "go-previous", QStyle::SP_ArrowLeft},
    {"Kovetkezo", "go-next", QStyle::SP_ArrowRight},
    {"Frissit", "view-refresh", QStyle::SP_BrowserReload},
    {"MenuKep", "open-menu", QStyle::SP_TitleBarMenuButton},
    {"ElsoOldal", "go-first", QStyle::SP_MediaSkipBackward},
    {"ElozoOldal", "go-previous", QStyle::SP_MediaSeekBackward},
    {"KovetkezoOldal", "go-next", QStyle::SP_MediaSeekForward},
    {"UtolsoOldal", "go-last", QStyle::SP_MediaSkipForward},
    {"igazitszel", "zoom-fit-best", QStyle::SP_TitleBarMaxButton},
    {"igazithossz", "zoom-original", QStyle::SP_TitleBarNormalButton},
    {"blueelokep", "document-print-preview", QStyle::SP_FileDialogContentsView},
    {"orangeelokep", "document-print-preview", QStyle::SP_FileDialogContentsView},
    {"GreenKovetkezo", "go-next", QStyle::SP_ArrowRight},
    {"TorzsKarb", "document-properties", QStyle::SP_FileDialogInfoView},
    {"Kilep", "application-exit", QStyle::SP_DialogCloseButton},
    {"bejelentkezes", "system-lock-screen", QStyle::SP_DialogYesButton},
    {"cegmentes", "document-save", QStyle::SP_DialogSaveButton},
    {"cegtoltes", "document-open", QStyle::SP_DialogOpenButton},
    {"ForgalmiKimut", "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
    {"Kiegyenlit", "emblem-ok", QStyle::SP_DialogApplyButton},
    {"bizonylatleker", "edit-find", QStyle::SP_FileDialogContentsView},
    {"TeljesJog", "changes-allow", QStyle::SP_DialogYesButton},
    {"smhelp16", "help-browser", QStyle::SP_DialogHelpButton},
    {"ComboClear", "edit-clear", QStyle::SP_LineEditClearButton},
    {"SMKereses", "edit-find", QStyle::SP_FileDialogContentsView},
    {"SMPartnernyilv", "system-users", QStyle::SP_DirHomeIcon},
    {"smuj", "document-new", QStyle::SP_FileIcon},
    {"smnaptar", "x-office-calendar", QStyle::SP_FileDialogDetailedView},
    {"BigCimAdatokBlue", "contact-new", QStyle::SP_DirHomeIcon},
    {"BigAltBeallBlue", "preferences-system", QStyle::SP_FileDialogInfoView},
    {"BigCimAdatok", "contact-new", QStyle::SP_DirHomeIcon},
    {"BigAltBeall", "preferences-system", QStyle::SP_FileDialogInfoView},
    {"BigPartnerek", "system-users", QStyle::SP_DirHomeIcon},
    {"BigSzures", "edit-find", QStyle::SP_FileDialogContentsView},
    {"BigNyomtat", "document-print", QStyle::SP_FileDialogDetailedView},
    {"BigElokep", "document-print-preview", QStyle::SP_FileDialogContentsView},
    {"BigBeallitasok", "preferences-system", QStyle::SP_FileDialogInfoView},
    {"BigKezeles", "preferences-desktop", QStyle::SP_DesktopIcon},
    {"BigSzinek", "preferences-desktop-theme", QStyle::SP_DesktopIcon},
    {"BigCegek", "network-server", QStyle::SP_DriveNetIcon},
    {"BigBejelentkezes", "system-lock-screen", QStyle::SP_DialogYesButton},
    {"BigUj", "document-new", QStyle::SP_FileIcon},
    {"BigModosit", "document-edit", QStyle::SP_FileDialogDetailedView},
    {"BigKilep", "application-exit", QStyle::SP_DialogCloseButton},
    {"BigBizonylatLeker", "edit-find", QStyle::SP_FileDialogContentsView},
    {"BigTorzsKarb", "document-properties", QStyle::SP_FileDialogInfoView},
    {"BigForgalmiKimut", "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
    {"BigKiegyenlit", "emblem-ok", QStyle::SP_DialogApplyButton},
    {"BigAdatFeladas", "mail-send", QStyle::SP_ArrowUp},
    {"BigXlsImport", "document-import", QStyle::SP_DialogOpenButton},
    {"KonyvelesMegtekint", "document-print-preview", QStyle::SP_FileDialogContentsView},
    {"TablazatMegtekint", "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
    {"Jogosultsagok", "changes-prevent", QStyle::SP_MessageBoxWarning},
    {"BigJogosultsagok", "changes-prevent", QStyle::SP_MessageBoxWarning},
    {"Homokora", "content-loading", QStyle::SP_BrowserReload},
    {"Rendben20", "emblem-ok", QStyle::SP_DialogOkButton},
    {"Megse20", "process-stop", QStyle::SP_DialogCancelButton},
};

// Scans from the top and stops at the first match, so a second row with the same name would never
// be reached. An unknown name gives nullptr, which callers must check.
const Picture* find(const QString& name)
{
    for (const Picture& p : pictures) {
        if (name == QLatin1String(p.name)) {
            return &p;
        }
    }
    return nullptr;
}

// The last resort: a small drawn square with the name's first letter.
QIcon drawn(const QString& name)
{
    QPixmap pm(32, 32);
    // A new pixmap starts with undefined pixels; the fill also keeps the corners outside the
    // rounded square transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x3a, 0x6e, 0xa5));
    // Without a pen the square gets no outline. Text is drawn with the pen, so a white one has to
    // be set again before the letter.
    p.setPen(Qt::NoPen);
    // Leaves a margin of 2 pixels on each side: the square runs from 2 to 30 in a picture 32 wide.
    p.drawRoundedRect(2, 2, 28, 28, 5, 5);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    // "pdf" gives "P"; an empty name gives an empty string and leaves the square blank.
    p.drawText(pm.rect(), Qt::AlignCenter, name.left(1).toUpper());
    return QIcon(pm);
}

} // namespace

TKepTarForm::TKepTarForm()
{
    // Without a desktop's platform theme Qt looks for icon themes in its resources only.
    QStringList paths = QIcon::themeSearchPaths();
    // Empty parts are dropped, so "/a::/b" yields two directories. An unset variable yields an
    // empty list and leads to the defaults below.
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dataDirs.isEmpty()) {
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    }
    // Put first so that the user's own icons are searched before the system's. Paths that Qt
    // already knew still come ahead of these.
    dataDirs.prepend(QDir::homePath() + QStringLiteral("/.local/share"));
    for (const QString& d : dataDirs) {
        const QString icons = d + QStringLiteral("/icons");
        // Skips directories already listed and those that do not exist, so the search path gains
        // no useless entries.
        if (!paths.contains(icons) && QDir(icons).exists()) {
            paths << icons;
        }
    }
    QIcon::setThemeSearchPaths(paths);
    // "hicolor" is the common fallback theme and need not contain general action icons, so it is
    // treated like no theme at all. A theme name the desktop has set otherwise is kept.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
}

// The store is built on the first call, which is also when the theme paths are set. The
// constructor is private, so callers outside the class get the store from here.
TKepTarForm& TKepTarForm::instance()
{
    static TKepTarForm store;
    return store;
}

// Reads the table directly and in its order, so it works without creating the store.
QStringList TKepTarForm::names()
{
    QStringList n;
    for (const Picture& p : pictures) {
        n << QLatin1String(p.name);
    }
    return n;
}

// False does not mean that icon() fails, since that draws a square for unknown names. A misspelt
// name can be detected here.
bool TKepTarForm::contains(const QString& name) const
{
    return find(name) != nullptr;
}

// Although const, this fills the mutable cache, and it does so without a lock, so calls belong on
// the GUI thread.
QIcon TKepTarForm::icon(const QString& name) const
{
    if (auto it = m_cache.constFind(name); it != m_cache.constEnd()) {
        return *it;
    }
    QIcon icon;
    if (const Picture* p = find(name)) {
        icon = QIcon::fromTheme(QLatin1String(p->theme));
        // The style belongs to the application object, so without one this step is skipped and the
        // drawn square is used.
        if (icon.isNull() && qApp) {
            icon = QApplication::style()->standardIcon(p->fallback);
        }
    }
    // Reached with a null icon for unknown names as well. Scalable icons may report no sizes and
    // still render, so an empty size list alone is not enough: a 16 pixel rendering must fail too
    // before the icon is given up.
    if (icon.isNull() || icon.availableSizes().isEmpty() && icon.pixmap(16).isNull()) {
        icon = drawn(name);
    }
    m_cache.insert(name, icon);
    return icon;
}

// The size is an upper bound, because QIcon shrinks pictures but does not enlarge them. The drawn
// 32 pixel square comes out at 16 when 16 is asked for, but stays at 32 when 64 is.
QPixmap TKepTarForm::pixmap(const QString& name, int size) const
{
    return icon(name).pixmap(size, size);
}
