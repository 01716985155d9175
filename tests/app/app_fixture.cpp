/*
 * Test doubles and a fixture for starting the application object in-process. TestPelmarkApp
 * records document opens, can answer the open prompt, can divert scanned underlays and creates a
 * TestMainFrame. That frame logs watched commands into the app's frameCommands vector. AppTest
 * gives each test its own runtime, config, program and file folders and resets program-wide state
 * in SetUp. Start then builds and initialises the application. TearDown destroys the application
 * before restoring the working folder and environment.
 */
#include "app_fixture.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "app/open_as_new_file.h"
#include "framework/program_globals.h"
#include "app/program_paths.h"
#include "framework/document.h"

namespace apptest {

bool TestMainFrame::LoadFrame() {
    // The state is set before the base frame loads, so the window is minimised from its first
    // showing.
    if (minimise) setWindowState(Qt::WindowMinimized);
    return CMainFrame::LoadFrame();
}

namespace {
constexpr framework::CommandId kWatchedCommands[] = {
    CPelmarkApp::kToolPaletteId, CPelmarkApp::kLinkPaletteId, CPelmarkApp::kLayerPaletteId,
    CPelmarkApp::kPositionPaletteId, CPelmarkApp::kFirstZoomId};
}  // namespace

void TestMainFrame::DeclareCommands(framework::CommandTable& table) {
    // Each watched command gets a handler that does nothing, declared ahead of the base frame's
    // own handlers.
    for (framework::CommandId id : kWatchedCommands) table.On(id, [] {});
    CMainFrame::DeclareCommands(table);
}

bool TestMainFrame::RouteCommand(framework::CommandRequest& request) {
    // Only Execute requests are logged, not other kinds of request for the same id. A null sent
    // turns logging off.
    if (sent && request.kind == framework::CommandRequest::Execute &&
        std::find(std::begin(kWatchedCommands), std::end(kWatchedCommands), request.id) !=
            std::end(kWatchedCommands))
        sent->push_back(request.id);
    return CMainFrame::RouteCommand(request);
}

framework::Document* TestPelmarkApp::OpenDocumentFile(const QString& path) {
    // The path is recorded even when the fake document is returned.
    opened.push_back(path);
    if (fakeDocument) return fakeDocument;
    return CPelmarkApp::OpenDocumentFile(path);
}

void TestPelmarkApp::SetUnderlayFromScan(MemHandle image) {
    if (underlayScanned) underlayScanned(image);
    else CPelmarkApp::SetUnderlayFromScan(image);
}

bool TestPelmarkApp::DoPromptFileName(QString& fileName, int, bool, framework::DocTemplate*) {
    if (promptAnswer.isEmpty()) return false;
    fileName = promptAnswer.front();
    // For example, {"a.gif", "b.gif"} yields fileName "a.gif", and both paths go into the
    // opened-paths table.
    if (promptAnswer.size() > 1) SetOpenedPaths(promptAnswer);
    return true;
}

// Null when the main frame is missing or is not a TestMainFrame.
TestMainFrame* TestPelmarkApp::Frame() const { return dynamic_cast<TestMainFrame*>(GetMainFrame()); }

CMainFrame* TestPelmarkApp::CreateMainFrame() {
    auto* frame = new TestMainFrame;
    // These values are copied when the frame is made, so minimiseFrame must be set before Start.
    // sent points into this app, so the log lives only as long as the app does.
    frame->minimise = minimiseFrame;
    frame->sent = &frameCommands;
    return frame;
}

void AppTest::SetUp() {
    // Stops the test if any temporary folder could not be made.
    ASSERT_TRUE(runtimeDir.isValid() && configDir.isValid() && programDir.isValid() &&
                filesDir.isValid());
    runtimeEnv = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    configEnv = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", QFile::encodeName(configDir.path()));
    savedCwd = QDir::currentPath();
    // Program-wide state is reset so that nothing from an earlier test in the same process leaks
    // in.
    ResetProgramClipboardCopy();
    SetUndoDepth(kDefaultUndoDepth);
    SetLastOpenedPath({});
    ClearOpenedPaths();
    // The main frame does not start without its colour dictionary.
    QFile dictionary(programDir.filePath(QStringLiteral("COLOR.DIC")));
    ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
    dictionary.write("\x1a");
}

void AppTest::TearDown() {
    // The app goes first, so the events its end posts are delivered by Flush while the environment
    // and working folder are still the test's own.
    app.reset();
    Flush();
    QDir::setCurrent(savedCwd);
    configEnv.reset();
    runtimeEnv.reset();
}

void AppTest::WriteIni(const QString& text) {
    QFile file(programDir.filePath(QStringLiteral("pm32.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString AppTest::MakeFile(const QString& name, const char* text) {
    QString path = filesDir.filePath(name);
    // Parent folders are made, so names with subfolders work. With a null text, only the path is
    // returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (text) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    return path;
}

bool AppTest::Start(const QStringList& arguments) {
    app = std::make_unique<TestPelmarkApp>();
    // The program folder is where SetUp wrote COLOR.DIC and WriteIni writes pm32.ini.
    app->SetProgramDirectoryOverride(programDir.path());
    app->SetCommandLine(arguments);
    if (qtTranslationsFolder) app->SetQtTranslationsFolder(*qtTranslationsFolder);
    if (instanceName) app->SetInstanceName(*instanceName);
    // A still clock: a slow start-up must not let the splash time out
    // before the test looks at it.
    app->SetClock([] { return 0u; });
    return app->InitInstance();
}

void AppTest::Flush() {
    QCoreApplication::sendPostedEvents();
    // A plain sendPostedEvents does not run deferred deletes, so they are sent by their own event
    // type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace apptest
