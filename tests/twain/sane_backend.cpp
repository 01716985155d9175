/*
 * Runs the scanner library's test backend for the tests and turns its output into comparable
 * pictures. A private configuration folder is made once per run and named in SANE_CONFIG_DIR.
 * ScanImage parses scanimage's PNM output into a Picture, so it can be compared with the DIBs the
 * program builds. SaneRecorder wraps a connection's function table so that each call is logged and
 * can be made to fail; it shares its state between the calling thread and the test thread under
 * one mutex. ScanLimit aborts a scan that outlasts its limit, after printing every stack.
 */
#include "sane_backend.h"

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "imaging/dib_access.h"
#include "imaging/dib_geometry.h"
#include "test_support.h"

namespace kvtest {

namespace {

// Writes dll.conf naming only the test backend and copies the installed test.conf beside it. Any
// failed step returns false, and that result is what SaneTestBackend::ok reports.
bool MakeConfiguration() {
    // Static so the folder outlives every test: a folder removed after the first test would leave
    // the later ones without a configuration.
    static QTemporaryDir dir;  // for the whole run
    if (!dir.isValid()) return false;
    QFile dll(dir.filePath(QStringLiteral("dll.conf")));
    if (!dll.open(QIODevice::WriteOnly)) return false;
    dll.write("test\n");
    dll.close();
    // The backend's own settings as installed (two devices).
    if (!QFile::copy(QStringLiteral("/etc/sane.d/test.conf"), dir.filePath(QStringLiteral("test.conf"))))
        return false;
    // Set only after both files are in place, so a failed setup leaves the library's default
    // configuration untouched.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));
    return true;
}

}  // namespace

SaneTestBackend::SaneTestBackend() {
    // The function-local static runs MakeConfiguration once, however many SaneTestBackend objects
    // are built, and every later one reports the same outcome.
    static const bool made = MakeConfiguration();
    ok_ = made;
}

namespace {

// One whitespace-separated header number of a PNM file.
bool HeaderNumber(const QByteArray& data, int& at, int* out) {
    // Skips whitespace and whole '#' comment lines, repeating until a byte that is neither, since
    // PNM allows comments between header fields.
    for (;;) {
        while (at < data.size() && isspace(uchar(data[at]))) ++at;
        if (at < data.size() && data[at] == '#') {
            while (at < data.size() && data[at] != '\n') ++at;
            continue;
        }
        break;
    }
    // A field with no digits (end of data or another character) fails. For "P5\n# c\n12 8\n255\n",
    // calls starting at 2 give 12, 8 and 255, and leave `at` on the final newline.
    int start = at;
    while (at < data.size() && isdigit(uchar(data[at]))) ++at;
    if (at == start) return false;
    *out = data.mid(start, at - start).toInt();
    return true;
}

}  // namespace

namespace {

// scanimage's output; empty when it failed. A scan of these tiny pictures
// takes milliseconds: one that has not ended after a few seconds is stuck
// (the test backend's reader now and then hangs when the machine is busy)
// and is tried again.
QByteArray RunScanimage(const QStringList& options) {
    // Up to three attempts. Each gets ten seconds to finish, and a stuck one is killed and reaped
    // before the next starts.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess process;
        // The current environment includes the SANE_CONFIG_DIR set by MakeConfiguration, so
        // scanimage reads the same test-only configuration.
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.start(QStringLiteral("scanimage"),
                      QStringList{QStringLiteral("-d"), QStringLiteral("test:0"), QStringLiteral("--format=pnm")} +
                          options);
        if (process.waitForFinished(10000)) {
            // A run that finished but crashed or exited nonzero is not retried: only a hang leads
            // to another attempt.
            if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
            return process.readAllStandardOutput();
        }
        // Killing and then waiting lets the QProcess be destroyed without a running child.
        process.kill();
        process.waitForFinished(5000);
    }
    return {};
}

}  // namespace

// Reads P4 bitmaps and P5 or P6 samples into top-down Rgb pixels, with gray values repeated in all
// three channels.
Picture ScanImage(const QStringList& options, int lostPixels) {
    QByteArray data = RunScanimage(options);
    // Fewer than three bytes, or no 'P' signature, means no picture.
    if (data.size() < 3 || data[0] != 'P') return {};
    char kind = data[1];
    // maxval stays 1 for P4, whose header has no maximum, which keeps sampleBytes at 1.
    int at = 2, width = 0, height = 0, maxval = 1;
    if (!HeaderNumber(data, at, &width) || !HeaderNumber(data, at, &height)) return {};
    if (kind != '4' && !HeaderNumber(data, at, &maxval)) return {};
    // A single whitespace byte follows the last header number; the samples start right after it.
    ++at;  // the one blank before the samples
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData()) + at;
    size_t available = size_t(data.size() - at);
    int sampleBytes = maxval > 255 ? 2 : 1;
    int channels = kind == '6' ? 3 : 1;
    // The stored row includes the lost pixels. For P4 it is rounded up to whole bytes: width 10
    // with 3 lost gives (13+7)/8 = 2 bytes. For 16-bit P6, width 10 with 2 lost gives 12*3*2 = 72
    // bytes.
    size_t row = kind == '4' ? size_t(width + lostPixels + 7) / 8
                            : size_t(width + lostPixels) * channels * sampleBytes;
    // Data shorter than height full rows is refused rather than read past; trailing extra bytes
    // are ignored.
    if (row * size_t(height) > available) return {};
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        const uint8_t* r = bytes + row * size_t(y);
        for (int x = 0; x < width; ++x) {
            if (kind == '4') {
                // In P4 a set bit is black, most significant bit first: pixel 9 is bit 6 of byte
                // 1.
                uint8_t v = ((r[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
                p.pixels.push_back({v, v, v});
            } else {
                // Big-endian samples: the high byte comes first.
                const uint8_t* s = r + size_t(x) * channels * sampleBytes;
                if (channels == 1) p.pixels.push_back({s[0], s[0], s[0]});
                else p.pixels.push_back({s[0], s[sampleBytes], s[2 * sampleBytes]});
            }
        }
    }
    return p;
}

// A handle that cannot be locked, or whose rows do not fit the block, gives an empty picture.
Picture DibPicture(MemHandle dib) {
    dib::LockedDib d(dib);
    if (!d) return {};
    const dib::DibGeometry& g = d.geo();
    size_t rowBytes = g.DisplayRow();
    if (!g.HoldsRows(rowBytes)) return {};
    // Sized for the largest DIB palette, 256 entries at eight bits per pixel.
    PaletteEntry table[256];
    dib::ReadColorTable(d.data(), g, table);
    Picture p{g.width, g.height, {}};
    std::vector<uint8_t> bgr(size_t(g.width) * 3);
    for (int y = 0; y < g.height; ++y) {
        // Output row y comes from stored row height-1-y, which turns the DIB's row order
        // top-first. Each row is converted into width*3 bytes in blue, green, red order, then
        // swapped to Rgb.
        dib::ReadRowBgr(d.Row(g.height - 1 - y, rowBytes), g.bitCount, 0, g.width, table, bgr.data());
        for (int x = 0; x < g.width; ++x) p.pixels.push_back({bgr[x * 3 + 2], bgr[x * 3 + 1], bgr[x * 3]});
    }
    return p;
}

// Indexes the source by its own width. Nothing is checked, so width and height must not exceed the
// source's.
Picture Crop(const Picture& picture, int width, int height) {
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.pixels.push_back(picture.pixels[size_t(y) * picture.width + x]);
    return p;
}

namespace {

// The ids of a process's threads.
std::vector<int> Threads(int process) {
    // The error_code overload turns a vanished process into an empty list instead of an exception.
    std::vector<int> ids;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error))
        ids.push_back(std::atoi(entry.path().filename().c_str()));
    // Sorted so that set_difference in the sane_start wrapper can compare two snapshots.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The first line of a file of a thread of `process`; empty when the thread
// is over.
std::string ThreadFile(int process, int id, const char* name) {
    // A missing file, because the thread ended, leaves the stream failed and the line empty.
    std::ifstream file("/proc/" + std::to_string(process) + "/task/" + std::to_string(id) + "/" + name);
    std::string line;
    std::getline(file, line);
    return line;
}

// Over, or asleep in write(): the thread holds no lock of the C library.
bool ThreadQuiet(int process, int id) {
    const std::string stat = ThreadFile(process, id, "stat");
    // An empty stat means the thread is gone, which counts as quiet.
    if (stat.empty()) return true;
    const size_t close = stat.rfind(')');
    // The state letter sits two bytes past the name's closing parenthesis. rfind finds the last
    // ')', in case the name itself holds one. Only 'S' (interruptible sleep) can qualify; a
    // malformed line is not quiet.
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') return false;
    const std::string call = ThreadFile(process, id, "syscall");
    // The syscall file starts with the number of the call the thread is blocked in, which must be
    // SYS_write.
    return call.substr(0, call.find(' ')) == std::to_string(SYS_write);
}

}  // namespace

void SaneRecorder::letTheReadersBe() {
    std::unique_lock lock(mutex_);
    // The ids are copied under the lock and polled without it, so log and fails on other threads
    // are not held up for the whole wait.
    const std::vector<int> readers = readers_;
    const int process = readersProcess_;
    lock.unlock();
    // The backend's reader threads are not ours to watch: they are looked
    // at among the host's threads (from the thread that calls the library,
    // which may not be the one with the event loop). Nothing tells when
    // another process's thread goes to sleep, so its state is read again
    // every millisecond until it is quiet or the limit has passed.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // An empty reader list passes at once.
    while (!std::all_of(readers.begin(), readers.end(), [&](int id) { return ThreadQuiet(process, id); })) {
        // After a minute the test is marked failed, but the call goes on rather than leaving the
        // scan stuck in the recorder.
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "the scanner backend's reader thread neither ended nor waited to write";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SaneRecorder::log(const std::string& name) {
    std::lock_guard lock(mutex_);
    // Consecutive plain reads collapse into one entry, so a log shows "sane_read, EOF" however
    // many blocks arrived.
    if (name == "sane_read" && !calls.empty() && calls.back() == name) return;
    calls.push_back(name);
}

bool SaneRecorder::fails(const std::string& name) {
    std::lock_guard lock(mutex_);
    // Only failName matches, and failCount counts down: the default of 1 fails just the next such
    // call, and zero or less fails nothing.
    if (name != failName || failCount <= 0) return false;
    --failCount;
    return true;
}

// Each table entry is replaced by a lambda that keeps the previous function and calls it after
// logging and the failure check. The lambdas capture `this`, so the recorder must outlive the
// source's use of them.
void SaneRecorder::Wrap(twain::CTwainSource& source) {
    source.SetHostProgram(KVT_SCAN_HOST);
    twain::SaneFunctions& f = source.Functions();
    auto init = f.init;
    f.init = [this, init](SANE_Int* version, SANE_Auth_Callback auth) {
        log("sane_init");
        // A forced failure returns failStatus without calling the real function at all.
        return fails("sane_init") ? failStatus : init(version, auth);
    };
    auto exit = f.exit;
    f.exit = [this, exit] {
        log("sane_exit");
        exit();
    };
    auto devices = f.get_devices;
    f.get_devices = [this, devices](const SANE_Device*** list, SANE_Bool local) {
        log("sane_get_devices");
        return fails("sane_get_devices") ? failStatus : devices(list, local);
    };
    auto open = f.open;
    f.open = [this, open](SANE_String_Const name, SANE_Handle* handle) {
        // The device name is part of the entry, as in "sane_open test:0".
        log(std::string("sane_open ") + name);
        return fails("sane_open") ? failStatus : open(name, handle);
    };
    auto close = f.close;
    f.close = [this, close](SANE_Handle h) {
        log("sane_close");
        close(h);
    };
    // Option calls are many and not logged; they can still fail.
    auto control = f.control_option;
    f.control_option = [this, control](SANE_Handle h, SANE_Int option, SANE_Action action, void* value,
                                       SANE_Int* info) {
        return fails("sane_control_option") ? failStatus : control(h, option, action, value, info);
    };
    auto parameters = f.get_parameters;
    f.get_parameters = [this, parameters](SANE_Handle h, SANE_Parameters* p) {
        log("sane_get_parameters");
        return fails("sane_get_parameters") ? failStatus : parameters(h, p);
    };
    auto start = f.start;
    // The source is captured by reference so that its host's process id is asked for at each
    // start.
    f.start = [this, start, &source](SANE_Handle h) {
        log("sane_start");
        if (fails("sane_start")) return failStatus;
        const int process = source.HostProcessId();
        // The host's threads are listed before and after the real start; the new ids become this
        // scan's readers. A failed start keeps the previous list.
        const std::vector<int> before = Threads(process);
        const SANE_Status status = start(h);
        if (status == SANE_STATUS_GOOD) {
            const std::vector<int> after = Threads(process);
            std::lock_guard lock(mutex_);
            readersProcess_ = process;
            readers_.clear();
            std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                                std::back_inserter(readers_));
        }
        return status;
    };
    auto read = f.read;
    f.read = [this, read](SANE_Handle h, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
        // The pause comes before the guard and the failure check, as a slow device would add it.
        if (readPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(readPauseMs));
        if (guardTestBackend) letTheReadersBe();
        SANE_Status status = SANE_STATUS_GOOD;
        // A thrown bad_alloc leaves the read unlogged; a returned failStatus is logged as
        // "sane_read", since only SANE_STATUS_EOF is logged as "EOF".
        if (!fails("sane_read")) {
            status = read(h, data, max, length);
        } else if (readFindsNoMemory) {
            throw std::bad_alloc();
        } else {
            status = failStatus;
        }
        log(status == SANE_STATUS_EOF ? "EOF" : "sane_read");
        return status;
    };
    auto cancel = f.cancel;
    f.cancel = [this, cancel](SANE_Handle h) {
        log("sane_cancel");
        // The readers are waited for first, so a held cancel waits only after the backend's own
        // hazard has passed.
        if (guardTestBackend) letTheReadersBe();
        {
            std::unique_lock lock(mutex_);
            // held_ counts the cancels waiting while hold_ is set, which CancelHeld reports. The
            // wait ends on ReleaseCancel or after a minute, and the real cancel runs either way.
            ++held_;
            released_.wait_for(lock, std::chrono::minutes(1), [&] { return !hold_; });
            --held_;
        }
        cancel(h);
    };
}

// Holds only cancels that reach the wait from now on.
void SaneRecorder::HoldCancel() {
    std::lock_guard lock(mutex_);
    hold_ = true;
}

void SaneRecorder::ReleaseCancel() {
    {
        std::lock_guard lock(mutex_);
        hold_ = false;
    }
    // Notified after the lock is released; notify_all frees every waiting cancel.
    released_.notify_all();
}

bool SaneRecorder::CancelHeld() {
    std::lock_guard lock(mutex_);
    return held_ > 0;
}

namespace {

// The scanner hosts this process started.
std::vector<int> ScanHosts() {
    std::vector<int> hosts;
    std::error_code error;
    // Non-numeric entries give atoi 0 and are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const int pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0) continue;
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        std::getline(file, stat);
        const size_t open = stat.find('('), close = stat.rfind(')');
        // The parent id starts at close+4, past ") S ". Shorter lines are skipped.
        if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size()) continue;
        const std::string name = stat.substr(open + 1, close - open - 1);
        const int parent = std::atoi(stat.c_str() + close + 4);
        // A host is a child of this process whose name starts with the scan host prefix.
        if (parent == getpid() && name.rfind("kavolt-scan", 0) == 0) hosts.push_back(pid);
    }
    return hosts;
}

// Every thread's stack of a process, by gdb, on the standard error.
void PrintStacks(int pid) {
    std::fprintf(stderr, "--- every thread of process %d:\n", pid);
    std::fflush(stderr);
    const std::string process = std::to_string(pid);
    // gdb attaches in batch mode and prints a backtrace of every thread.
    const char* argv[] = {"gdb", "-nx", "-batch", "-p", process.c_str(), "-ex", "thread apply all bt", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its standard output goes to the standard error, so the stacks join the test's failure
    // output.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t gdb = 0;
    // posix_spawnp searches PATH for gdb; a failed start is reported, and the caller goes on.
    if (posix_spawnp(&gdb, "gdb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
        std::fprintf(stderr, "no stacks: gdb could not be started\n");
    } else {
        // waitpid is retried when a signal interrupts it, so the abort waits until gdb is done.
        while (waitpid(gdb, nullptr, 0) < 0 && errno == EINTR) {}
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

ScanLimit::ScanLimit(int ms) {
    watch_ = std::thread([this, ms] {
        std::unique_lock lock(mutex_);
        // wait_for returns true when the destructor set done_ in time, and the thread then just
        // returns.
        if (over_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; })) return;
        // The default of 120000 ms prints "120 s".
        std::fprintf(stderr, "The scan did not end within %d s.\n", ms / 1000);
        PrintStacks(getpid());
        // This process's stacks come first, then each scan host's, and then the whole process
        // aborts.
        for (int host : ScanHosts()) PrintStacks(host);
        std::abort();
    });
}

ScanLimit::~ScanLimit() {
    {
        std::lock_guard lock(mutex_);
        // done_ is set under the lock, so the watchdog cannot miss it between its check and its
        // wait.
        done_ = true;
    }
    over_.notify_all();
    // join makes the object's end wait until the watchdog has returned.
    watch_.join();
}

std::string Joined(const std::vector<std::string>& calls) {
    std::string text;
    // Comma-joins the log for one-string comparisons; an empty list gives an empty string.
    for (const std::string& c : calls) text += (text.empty() ? "" : ", ") + c;
    return text;
}

}  // namespace kvtest
