/*
 * Splits a topic at its first # into a page and an anchor and opens the page with the desktop's
 * handler.
 */
#include "sugo.h"

#include "messages/messages.h"
#include "session.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QString HelpTopicPath(const QString& topic)
{
    const QString page = topic.section(u'#', 0, 0);
    return session().ProgramUtvonal + QStringLiteral("/help/") + page;
}

void ShowHelpTopic(const QString& topic)
{
    const QString path = HelpTopicPath(topic);
    if (!QFileInfo::exists(path)) {
        platform::messages().warning(QStringLiteral("A súgó nem található (") + topic + QStringLiteral(")!"));
        return;
    }
    QUrl url = QUrl::fromLocalFile(path);
    const QString anchor = topic.section(u'#', 1);
    if (!anchor.isEmpty()) {
        // Set as the fragment of the URL, because a # inside the path given to fromLocalFile()
        // would count as part of the file name.
        url.setFragment(anchor);
    }
    QDesktopServices::openUrl(url);
}
