#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The picture store: every window takes its icons and button glyphs from here by name.
// The pictures come from the desktop's icon theme, with Qt's standard pictures (or a
// drawn one) when the theme lacks them.
class TKepTarForm
{
public:
    static TKepTarForm& instance();

    static QStringList names();
    bool contains(const QString& name) const;
    QIcon icon(const QString& name) const;
    QPixmap pixmap(const QString& name, int size = 16) const;

private:
    TKepTarForm();
    mutable QHash<QString, QIcon> m_cache;
};
