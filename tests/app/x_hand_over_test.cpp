// The editor as real processes on the run's X server: a second start hands
// its file to a first editor that is busy opening a large animation, and the
// first opens it once it is done.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "plugins/loopcast/gif_block.h"
#include "plugins/loopcast/gif_io.h"
#include "editor_environment.h"
#include "x_session.h"

namespace {

// A GIF of `frames` equal full frames of side x side pixels (bands of a grey
// ramp). One frame is encoded and its image block written `frames` times, so
// that making it costs little.
bool WriteAnimation(const QString& path, int frames, int side) {
    GifFile* file = GifNewFile();
    if (!file) return false;
    GifScreen* screen = file->screen;
    screen->width = screen->height = uint32_t(side);
    screen->colorResolution = 8;
    screen->sizeBits = 8;
    screen->hasGlobalTable = 1;
    GifImage* image = GifNewImage();
    bool made = image && GifSetTableSize(screen->table, 256);
    if (made) {
        for (uint32_t i = 0; i < 256; ++i) screen->table->entries[i] = i * 0x010101u;
        image->width = image->height = uint32_t(side);
        image->sizeBits = 8;
        image->pixels = static_cast<uint8_t*>(GifAllocBlock(uint32_t(side) * uint32_t(side)));
        made = image->pixels != nullptr;
    }
    if (made) {
        for (int y = 0; y < side; ++y) std::memset(image->pixels + size_t(y) * size_t(side), (y / 8) & 255, size_t(side));
        made = GifAppendImage(file, image);
    }
    if (!made) GifFreeImage(image);
    char* bytes = nullptr;
    size_t length = 0;
    if (made) {
        FILE* memory = open_memstream(&bytes, &length);
        made = memory && GifWriteFile(memory, file);
        if (memory) std::fclose(memory);
    }
    GifFreeFile(file);
    // Signature, screen, global table; then the image block and the trailer.
    const size_t head = 6 + 7 + 3 * 256;
    made = made && length > head + 1;
    if (made) {
        QFile out(path);
        made = out.open(QIODevice::WriteOnly) && out.write(bytes, qint64(head)) == qint64(head);
        const qint64 block = qint64(length - head - 1);
        for (int i = 0; made && i < frames; ++i) made = out.write(bytes + head, block) == block;
        made = made && out.write(bytes + length - 1, 1) == 1;
    }
    std::free(bytes);
    return made;
}

QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// The side of the large animations' frames: each takes the first editor a
// second or two to read on an idle machine (its file is held open from the
// start of the reading on). The sanitized build reads a quarter of the
// pixels in that time.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLargeSide = 1024;
#else
constexpr int kLargeSide = 2048;
#endif

// The resident memory of the process in kB (0 when unknown).
qint64 ResidentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
    return 0;
}

// Waits until `done` while the editor reads: each step of its reading (its
// memory grows, or it opens another of `files`) gives the wait the shared
// limit again, so that a busy machine, which reads slowly, is not taken
// for an editor that has stopped.
bool WaitWhileReading(qint64 pid, const QStringList& files, const std::function<bool()>& done) {
    const auto progress = [&] {
        const QStringList open = OpenFiles(pid);
        qint64 opened = 0;
        for (const QString& file : files) opened += open.contains(file);
        return std::make_pair(opened, ResidentKb(pid));
    };
    for (auto reached = progress();;) {
        const bool moved = kvtest::WaitUntil([&] {
            if (done()) return true;
            const auto now = progress();
            return now.first > reached.first || now.second > reached.second;
        });
        if (done()) return true;
        if (!moved) return false;
        reached = std::max(reached, progress());
    }
}

class XHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVT_REQUIRE_X();
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"run", "config"}) ASSERT_TRUE(QDir(dir.path()).mkdir(sub));
        QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override {
        for (auto& process : processes)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
    }

    // The editor on the session's display, with this test's runtime and
    // settings folders and its message boxes written to `logName`.
    QProcess* Launch(const QStringList& arguments, const QString& logName) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(EditorEnvironment(dir, "xcb", logName));
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(KAVOLT_EXECUTABLE, arguments);
        EXPECT_TRUE(process->waitForStarted());
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    bool Logged(const QString& logName) const { return QFileInfo(dir.filePath(logName)).size() > 0; }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(XHandOverTest, BusyFirstEditorTakesTheFileAndOpensItWhenDone) {
    // Two animations of 99 frames: seconds of reading and building layers.
    QStringList large = {dir.filePath("large1.gif"), dir.filePath("large2.gif")};
    QString small = dir.filePath("small.gif");
    for (const QString& path : large) ASSERT_TRUE(WriteAnimation(path, 99, kLargeSide));
    ASSERT_TRUE(WriteAnimation(small, 1, 16));
    for (QString& path : large) path = Canonical(path);
    small = Canonical(small);

    QProcess* first = Launch(large, "first.log");
    const auto opening = [&](const QString& path) { return OpenFiles(first->processId()).contains(path); };
    // The first editor is reading the first animation: its event loop is
    // busy until both documents are built.
    ASSERT_TRUE(kvtest::WaitUntil([&] { return opening(large[0]); })) << "the first editor did not start reading";
    QProcess* second = Launch({small}, "second.log");
    ASSERT_TRUE(kvtest::WaitUntil([&] { return second->state() == QProcess::NotRunning; }))
        << "the second start did not end";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(Logged("second.log"));

    // The handed-over file is opened once the animations are, one after the
    // other: all three are open documents of the first editor.
    ASSERT_TRUE(WaitWhileReading(first->processId(), large + QStringList{small}, [&] { return opening(small); }))
        << "the first editor stopped reading before it opened the handed-over file (it holds open: "
        << OpenFiles(first->processId()).join(u' ').toStdString() << ")";
    const QStringList open = OpenFiles(first->processId());
    EXPECT_TRUE(open.contains(large[0]) && open.contains(large[1]));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_FALSE(Logged("first.log"));
}

}  // namespace
