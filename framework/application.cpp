/*
 * The application object ties together the document templates, the main frame, the settings file,
 * the recent-file list and the idle work. IdleWatch watches every event the application object
 * sees and marks idle work as due; when the event loop is about to block, it calls RunIdle.
 * RunIdle calls OnIdle round after round, and a single-shot timer brings the next idle moment when
 * the last round still asks for more. Each profile call goes through platform functions on
 * profileFile_ and does nothing while no file is set. Documents open through the first template
 * that already has the path, or else the first whose extensions match.
 */
#include "framework/application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

#include "framework/child_frame.h"
#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/framework_strings.h"
#include "framework/mdi_frame.h"
#include "framework/view.h"
#include "platform/message_box.h"
#include "platform/profile.h"

namespace framework {

namespace {

// Points to the first application constructed; a later one never replaces it while the first
// lives.
Application* theApp = nullptr;
// Raised by each constructor and by each SetProfileFile call.
unsigned settingsGeneration = 0;

constexpr int kIdleRounds = 8;  // OnIdle calls at most per idle moment

// QString::toStdString encodes as UTF-8, the form the platform profile calls receive.
std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

// When idle work is due. An event the program handles may change what the
// bars show: idle work is then due when the event loop is next about to
// wait. Timer ticks, objects coming and going, drawing and layout, which idle
// work itself brings about, and the events handled during idle work make
// nothing due, so that an editor with nothing to do sleeps.
class Application::IdleWatch : public QObject {
public:
    // Hooks are set only when a core application and an event dispatcher already exist. Without
    // them, only the timer and direct RunIdle calls run idle work.
    explicit IdleWatch(Application& app) : app_(app) {
        timer.setSingleShot(true);
        timer.setInterval(100);
        connect(&timer, &QTimer::timeout, this, [this] { app_.RunIdle(); });
        // An event filter on the application instance sees the events of every object in the
        // program.
        if (QCoreApplication* core = QCoreApplication::instance()) core->installEventFilter(this);
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
            connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                // The running check keeps a nested event loop inside OnIdle from starting idle
                // work again.
                if (due && !running) app_.RunIdle();
            });
    }

    // Always returns false, so every event still reaches its target.
    bool eventFilter(QObject*, QEvent* event) override {
        // Once work is due there is nothing to record, and events handled during idle work make
        // nothing due.
        if (running || due) return false;
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::LayoutRequest:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::ChildRemoved:
        case QEvent::DeferredDelete:
        case QEvent::Timer:
            break;
        default:
            due = true;
            break;
        }
        return false;
    }

    QTimer timer;       // the next idle moment a handler asked for
    // True from the start, so the first time the loop is about to block, idle work runs once.
    bool due = true;    // at the start, and after events
    bool running = false;

private:
    Application& app_;
};

Application::Application()
    : idle_(std::make_unique<IdleWatch>(*this)), modalActivation_(std::make_unique<ModalActivation>()) {
    // Only the first application becomes Instance().
    if (!theApp) theApp = this;
    ++settingsGeneration;
    // Defaults to Qt's application name until SetAppName changes it.
    appName_ = QCoreApplication::applicationName();
}

// The idle hooks go first, so no idle work runs during teardown. Documents close while their
// frames and templates still exist, then the main frame goes, then the templates.
Application::~Application() {
    idle_.reset();
    CloseAllDocuments();
    // The QPointer is null when the frame is already gone, and deleting null does nothing.
    delete mainFrame_.data();
    templates_.clear();
    // Frames taken down by deleteLater go now, not after the application.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (theApp == this) theApp = nullptr;
}

Application* Application::Instance() { return theApp; }

unsigned Application::SettingsGeneration() { return settingsGeneration; }

void Application::SetProfileFile(const QString& path) {
    profileFile_ = path;
    ++settingsGeneration;
}

bool Application::InitInstance() { return true; }

int Application::ExitInstance() {
    SaveStdProfileSettings();
    return 0;
}

bool Application::OnIdle(int count) {
    if (count == 0)
        if (MdiFrame* frame = GetMainFrame()) frame->OnIdleUpdateCmdUI();
    return false;
}

// A failed InitInstance still runs ExitInstance, so the recent-file list is written, and then
// returns 1.
int Application::Run() {
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    int result = QApplication::exec();
    int exitCode = ExitInstance();
    // A nonzero result from the event loop wins over ExitInstance's code.
    return result != 0 ? result : exitCode;
}

void Application::RunIdle() {
    // Also guards against a call from within OnIdle and against a call after the destructor has
    // reset idle_.
    if (!idle_ || idle_->running) return;
    idle_->running = true;
    idle_->due = false;
    idle_->timer.stop();
    bool more = false;
    // Stops at the first false or after eight rounds. more stays true only when OnIdle(7) also
    // returned true, and only then does the timer bring another moment.
    for (int count = 0; count < kIdleRounds && (more = OnIdle(count)); ++count) {
    }
    idle_->running = false;
    if (more) idle_->timer.start();
}

// Zero or negative values become 1 ms.
void Application::SetIdleInterval(int ms) { idle_->timer.setInterval(ms < 1 ? 1 : ms); }

void Application::SetMainFrame(MdiFrame* frame) {
    // A different previous frame is deleted; setting the same frame again keeps it.
    if (mainFrame_ && mainFrame_.data() != frame) delete mainFrame_.data();
    mainFrame_ = frame;
}

MdiFrame* Application::GetMainFrame() const { return mainFrame_.data(); }

DocTemplate* Application::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
    // Null is refused and returns null; otherwise the application owns the template, which lives
    // until the destructor clears templates_.
    if (!docTemplate) return nullptr;
    templates_.push_back(std::move(docTemplate));
    return templates_.back().get();
}

std::vector<Document*> Application::Documents() const {
    std::vector<Document*> all;
    for (const auto& t : templates_) all.insert(all.end(), t->Documents().begin(), t->Documents().end());
    return all;
}

void Application::OnFileNew() {
    if (templates_.empty()) {
        MdiFrame* frame = GetMainFrame();
        ShowMessageBox(frame ? frame->WindowHandle() : nullptr,
                       FrameworkString(IDS_FAILED_TO_CREATE_DOC).toUtf8().constData(),
                       appName_.toUtf8().constData(), MB_BTN_OK | MB_ICON_WARNING);
        return;
    }
    // An empty path tells the template to make a new document.
    templates_.front()->OpenDocumentFile({});
}

void Application::OnFileOpen() {
    QString name;
    if (!DoPromptFileName(name, IDS_OPEN_TITLE, true, nullptr) || name.isEmpty()) return;
    OpenDocumentFile(name);
}

void Application::OnAppExit() {
    if (MdiFrame* frame = GetMainFrame()) frame->close();
}

Document* Application::OpenDocumentFile(const QString& path) {
    if (path.isEmpty()) return nullptr;
    // Paths are compared in absolute form, so two spellings of one file find the same open
    // document.
    QString full = AbsoluteFilePath(path);
    for (const auto& t : templates_) {
        // Every template is searched for an open copy before any template is chosen to open the
        // file.
        if (Document* open = t->FindOpenDocument(full)) {
            std::vector<ChildFrame*> frames = open->GetFrames();
            if (!frames.empty()) frames.front()->ActivateFrame();
            return open;
        }
    }
    DocTemplate* chosen = nullptr;
    for (const auto& t : templates_)
        if (t->MatchesPath(full)) {
            chosen = t.get();
            break;
        }
    // When no template's extensions match, the first template opens the file anyway.
    if (!chosen && !templates_.empty()) chosen = templates_.front().get();
    if (!chosen) {
        MdiFrame* frame = GetMainFrame();
        ShowMessageBox(frame ? frame->WindowHandle() : nullptr,
                       FrameworkString(IDS_FAILED_TO_CREATE_DOC).toUtf8().constData(),
                       appName_.toUtf8().constData(), MB_BTN_OK | MB_ICON_WARNING);
        return nullptr;
    }
    return chosen->OpenDocumentFile(full);
}

Document* Application::OpenDocumentByName(const QString& path) { return OpenDocumentFile(path); }

Document* Application::ReopenDocument(const QString& path) {
    if (MdiFrame* frame = GetMainFrame()) frame->SendCommand(ID_FILE_CLOSE);
    return OpenDocumentByName(path);
}

bool Application::DoPromptFileName(QString&, int, bool, DocTemplate*) { return false; }

// Stops at the first template that refuses, so later templates are not asked.
bool Application::SaveAllModified() {
    for (const auto& t : templates_)
        if (!t->SaveAllModified()) return false;
    return true;
}

void Application::CloseAllDocuments() {
    for (const auto& t : templates_) t->CloseAllDocuments();
}

int Application::GetProfileInt(const QString& section, const QString& key, int def) const {
    // With no settings file, reads return the default and writes return false.
    if (profileFile_.isEmpty()) return def;
    return platform::ProfileReadInt(utf8(profileFile_), utf8(section), utf8(key), def);
}

QString Application::GetProfileString(const QString& section, const QString& key,
                                      const QString& def) const {
    if (profileFile_.isEmpty()) return def;
    return QString::fromStdString(
        platform::ProfileReadString(utf8(profileFile_), utf8(section), utf8(key), utf8(def)));
}

bool Application::WriteProfileInt(const QString& section, const QString& key, int value) const {
    if (profileFile_.isEmpty()) return false;
    return platform::ProfileWriteInt(utf8(profileFile_), utf8(section), utf8(key), value);
}

bool Application::WriteProfileString(const QString& section, const QString& key,
                                     const QString& value) const {
    if (profileFile_.isEmpty()) return false;
    std::string k = utf8(key), v = utf8(value);
    // k and v stay alive as locals, so the c_str pointers remain valid for the whole call.
    return platform::ProfileWriteString(utf8(profileFile_), utf8(section), k.c_str(), v.c_str());
}

bool Application::DeleteProfileKey(const QString& section, const QString& key) const {
    if (profileFile_.isEmpty()) return false;
    std::string k = utf8(key);
    // A null value is how a single key is deleted.
    return platform::ProfileWriteString(utf8(profileFile_), utf8(section), k.c_str(), nullptr);
}

bool Application::DeleteProfileSection(const QString& section) const {
    if (profileFile_.isEmpty()) return false;
    // A null key with a null value deletes the whole section.
    return platform::ProfileWriteString(utf8(profileFile_), utf8(section), nullptr, nullptr);
}

// Replaces any earlier list and reads from the file set at this moment, so SetProfileFile must
// come first.
void Application::LoadStdProfileSettings(int maxRecentFiles) {
    recent_ = std::make_unique<RecentFileList>(QStringLiteral("Recent File List"), maxRecentFiles);
    recent_->Read(profileFile_);
}

void Application::SaveStdProfileSettings() {
    // Does nothing when LoadStdProfileSettings was never called.
    if (recent_) recent_->Write(profileFile_);
}

void Application::AddToRecentFileList(const QString& path) {
    if (recent_) recent_->Add(path);
}

void Application::DeclareCommands(CommandTable& table) {
    table.On(ID_FILE_NEW, [this] { OnFileNew(); })
        .On(ID_FILE_OPEN, [this] { OnFileOpen(); })
        .On(ID_APP_EXIT, [this] { OnAppExit(); });
}

}  // namespace framework
