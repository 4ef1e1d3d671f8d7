#pragma once

#include <QString>

// Opens a help topic ("page.htm" or "page.htm#anchor") from the program's help folder in
// the desktop's browser; a missing page gets a clear message.
void ShowHelpTopic(const QString& topic);
// The file a topic opens: <program folder>/help/<page>.
QString HelpTopicPath(const QString& topic);
