#include "frame/next_open_list.h"

#include <QUrl>

#include "framework/application.h"
#include "platform/profile_text.h"

namespace {

const QString kSection = QStringLiteral("Next Open File List");
const QString kUrlScheme = QStringLiteral("file:");

QString keyOf(int index) { return QStringLiteral("File%1").arg(index + 1); }

// The path as the settings file holds it: as it is when it reads back so
// (a whole path never starts with the URL's scheme), else its file URL.
QString storedForm(const QString& path) {
    if (!path.startsWith(kUrlScheme) && platform::ProfileValueReadsBack(path.toStdString())) return path;
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// What a stored entry names (one that is no file URL after all as it is).
QString pathOf(const QString& stored) {
    if (!stored.startsWith(kUrlScheme)) return stored;
    const QUrl url(stored, QUrl::StrictMode);
    return url.isLocalFile() ? url.toLocalFile() : stored;
}

// The whole path of entry `index`, empty when missing.
QString entry(const framework::Application& app, int index) {
    return pathOf(app.GetProfileString(kSection, keyOf(index)));
}

}  // namespace

QString GetNextOpenFile(int index) {
    framework::Application* app = framework::Application::Instance();
    if (!app || index < 0) return {};
    return entry(*app, index).left(kNextOpenPathMax);
}

QStringList ReadNextOpenFiles() {
    QStringList paths;
    if (framework::Application* app = framework::Application::Instance())
        for (int i = 0;; ++i) {
            QString path = entry(*app, i);
            if (path.isEmpty()) break;
            paths.push_back(path);
        }
    return paths;
}

bool SetNextOpenFile(const QString& path, int index) {
    framework::Application* app = framework::Application::Instance();
    return app && index >= 0 && app->WriteProfileString(kSection, keyOf(index), storedForm(path));
}

void ClearNextOpenFiles() {
    if (framework::Application* app = framework::Application::Instance()) app->DeleteProfileSection(kSection);
}

void WriteNextOpenFiles(const QStringList& paths) {
    ClearNextOpenFiles();
    int index = 0;
    for (const QString& path : paths)
        if (!path.isEmpty() && SetNextOpenFile(path, index)) ++index;
}
