// The one safe-save path of every writer: links followed to the file they
// name (chains, relative and dangling links), a short temporary name, a
// save that is never committed leaving nothing behind, a write-protected file
// left alone, the owner and group of a replaced file, and every kind of
// target a user may hand it, with a save killed on the way, on a file system
// with unnamed temporary files and on one without.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ordinary_user.h"
#include "platform/safe_save.h"
#include "scoped_env.h"

namespace {

namespace fs = std::filesystem;

class SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kv-safe-save-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "real");
    }
    void TearDown() override {
        platform::SafeSave::AllowUnnamedTemporaries(true);
        // Folders the tests closed are opened again, so that they can go.
        for (const auto& entry : fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied))
            if (!entry.is_symlink() && entry.is_directory()) ::chmod(entry.path().c_str(), 0755);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    size_t EntriesIn(const fs::path& p) const {
        return size_t(std::distance(fs::directory_iterator(p), fs::directory_iterator()));
    }
    static std::vector<std::string> Names(const fs::path& p) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(p)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Whether the file system of `folder` makes unnamed files.
    static bool HasUnnamedFiles(const fs::path& folder) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }
    // Hands `root` and everything in it to the ordinary user.
    static void HandOverAll(const fs::path& root) {
        kvtest::AsOrdinaryUser::HandOver(root.string());
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (!entry.is_symlink()) kvtest::AsOrdinaryUser::HandOver(entry.path().string());
    }
    fs::path dir;
};

TEST_F(SafeSaveTest, LinksLeadToTheFileTheyName) {
    // a -> b -> real/c (relative links), and a link to a file not yet there.
    fs::create_symlink("real/c.txt", dir / "b.txt");
    fs::create_symlink(dir / "b.txt", dir / "a.txt");
    fs::create_symlink("real/new.txt", dir / "dangling.txt");
    EXPECT_EQ(platform::SaveTargetOf((dir / "a.txt").string()), (dir / "real/c.txt").string());
    EXPECT_EQ(platform::SaveTargetOf((dir / "plain.txt").string()), (dir / "plain.txt").string());

    ASSERT_TRUE(platform::SaveFileSafely((dir / "a.txt").string(), "one"));
    EXPECT_EQ(Read(dir / "real/c.txt"), "one");
    EXPECT_TRUE(fs::is_symlink(dir / "a.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "b.txt"));
    ASSERT_TRUE(platform::SaveFileSafely((dir / "dangling.txt").string(), "two"));
    EXPECT_EQ(Read(dir / "real/new.txt"), "two");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
    EXPECT_EQ(EntriesIn(dir / "real"), 2u);
}

TEST_F(SafeSaveTest, TheTemporaryNameIsShortAndGoesWithoutACommit) {
    const std::string target = (dir / (std::string(251, 'n') + ".gif")).string();
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporaries allowed" : "named temporaries");
        platform::SafeSave::AllowUnnamedTemporaries(unnamed);
        {
            platform::SafeSave save(target, true);
            ASSERT_TRUE(save);
            // Writers open it by name and write through their own stream.
            FILE* writer = std::fopen(save.TemporaryPath().c_str(), "wb");
            ASSERT_NE(writer, nullptr);
            EXPECT_EQ(std::fputs("half", writer), 1);
            EXPECT_EQ(std::fclose(writer), 0);
            const std::string name = fs::path(save.TemporaryPath()).filename().string();
            EXPECT_LT(name.size(), 32u);
            if (unnamed && HasUnnamedFiles(dir)) {
                EXPECT_EQ(save.TemporaryPath().rfind("/proc/self/fd/", 0), 0u) << save.TemporaryPath();
                EXPECT_EQ(EntriesIn(dir), 1u);  // nothing beside "real" while it is written
            } else {
                EXPECT_EQ(fs::path(name).extension(), ".gif");  // for writers that go by it
                EXPECT_EQ(fs::path(save.TemporaryPath()).parent_path(), dir);
            }
        }
        EXPECT_EQ(EntriesIn(dir), 1u);  // only "real"
    }
    EXPECT_FALSE(platform::SaveFileSafely((dir / "no/such/folder.txt").string(), "x"));
    EXPECT_FALSE(platform::SaveFileSafely("", "x"));
}

TEST_F(SafeSaveTest, AFileTheUserMayNotWriteIsLeftAlone) {
    // The folder is the user's own, so only the file's permissions forbid.
    const fs::path file = dir / "real/locked.clt";
    const fs::path sibling = dir / "real/open.clt";
    Put(file, "old");
    Put(sibling, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    HandOverAll(dir);
    bool siblingSaved, saved, opened;
    int error;
    {
        kvtest::AsOrdinaryUser user;
        // The user reaches the folder: a file it may write there is saved.
        siblingSaved = platform::SaveFileSafely(sibling.string(), "new");
        saved = platform::SaveFileSafely(file.string(), "new");
        platform::SafeSave save(file.string());
        opened = bool(save);
        error = save.Error();
    }
    ASSERT_TRUE(siblingSaved) << "the ordinary user cannot reach " << dir;
    EXPECT_EQ(Read(sibling), "new");
    EXPECT_FALSE(saved);
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(EntriesIn(dir / "real"), 2u);
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

TEST_F(SafeSaveTest, AReplacedFileKeepsItsOwnerGroupAndPermissions) {
    // Run as root, the file belongs to another user, whose it stays; any
    // other user can only keep its own.
    const fs::path file = dir / "real/shared.map";
    Put(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    kvtest::AsOrdinaryUser::HandOver(file.string());
    struct stat before{};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_TRUE(platform::SaveFileSafely(file.string(), "new"));
    struct stat after{};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// Every kind of file a user may save to, as an ordinary user (permissions
// bind): the result and the error, the old and the new contents, and what
// the folder holds afterwards. A save killed while it writes leaves the old
// file whole; where the file system has no unnamed files, what it left goes
// with the next save.
TEST_F(SafeSaveTest, EveryKindOfTarget) {
    struct Case {
        const char* what;
        // Makes the case in `folder` (everything "old"); the path to save.
        std::function<fs::path(const fs::path& folder)> make;
        bool saved;
        int error;
        // Files (and links) with the contents each reads afterwards.
        std::vector<std::pair<std::string, std::string>> contents;
        std::vector<std::string> remains;  // the folder afterwards
        std::vector<std::string> links = {};  // names that are links still
        mode_t folderMode = 0755;
        bool killed = false;
    };
    const std::vector<Case> cases = {
        {"plain", [](const fs::path& f) { Put(f / "a.map", "old"); return f / "a.map"; },
         true, 0, {{"a.map", "new"}}, {"a.map"}},
        {"0444", [](const fs::path& f) { Put(f / "a.map", "old"); ::chmod((f / "a.map").c_str(), 0444); return f / "a.map"; },
         false, EACCES, {{"a.map", "old"}}, {"a.map"}},
        {"hard link",
         [](const fs::path& f) {
             Put(f / "a.map", "old");
             fs::create_hard_link(f / "a.map", f / "b.map");
             return f / "a.map";
         },
         true, 0, {{"a.map", "new"}, {"b.map", "new"}}, {"a.map", "b.map"}},
        {"link",
         [](const fs::path& f) {
             Put(f / "a.map", "old");
             fs::create_symlink("a.map", f / "l.map");
             return f / "l.map";
         },
         true, 0, {{"a.map", "new"}, {"l.map", "new"}}, {"a.map", "l.map"}, {"l.map"}},
        {"link chain",
         [](const fs::path& f) {
             fs::create_directory(f / "in");
             Put(f / "in/a.map", "old");
             fs::create_symlink("in/a.map", f / "m.map");
             fs::create_symlink(f / "m.map", f / "l.map");
             return f / "l.map";
         },
         true, 0, {{"in/a.map", "new"}, {"l.map", "new"}}, {"in", "l.map", "m.map"}, {"l.map", "m.map"}},
        {"link loop",
         [](const fs::path& f) {
             fs::create_symlink("m.map", f / "l.map");
             fs::create_symlink("l.map", f / "m.map");
             return f / "l.map";
         },
         false, ELOOP, {}, {"l.map", "m.map"}, {"l.map", "m.map"}},
        {"writable file in a read-only folder", [](const fs::path& f) { Put(f / "a.map", "old"); return f / "a.map"; },
         true, 0, {{"a.map", "new"}}, {"a.map"}, {}, 0555},
        {"0333 folder", [](const fs::path& f) { Put(f / "a.map", "old"); return f / "a.map"; },
         true, 0, {{"a.map", "new"}}, {"a.map"}, {}, 0333},
        {"killed mid-save", [](const fs::path& f) { Put(f / "a.map", "old"); return f / "a.map"; },
         true, 0, {{"a.map", "new"}}, {"a.map"}, {}, 0755, true},
    };
    // The cache folder of the ordinary user, for the saves in place.
    const fs::path cache = dir / "cache";
    fs::create_directory(cache);
    kvtest::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.c_str());
    int n = 0;
    for (bool unnamed : {true, false}) {
        platform::SafeSave::AllowUnnamedTemporaries(unnamed);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (unnamed ? ", unnamed temporaries allowed" : ", named temporaries"));
            const fs::path folder = dir / ("case-" + std::to_string(n++));
            fs::create_directory(folder);
            const fs::path path = c.make(folder);
            HandOverAll(dir);
            ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
            if (c.killed) {
                // A save killed while it writes: the old file stays whole.
                int ready[2];
                ASSERT_EQ(::pipe(ready), 0);
                pid_t child;
                {
                    kvtest::AsOrdinaryUser user;
                    child = ::fork();
                    if (child == 0) {
                        platform::SafeSave save(path.string());
                        const std::string half(1 << 20, 'h');
                        const bool wrote = save && save.Write(half);
                        (void)!::write(ready[1], wrote ? "w" : "f", 1);
                        ::pause();
                        ::_exit(0);
                    }
                }
                ASSERT_GT(child, 0);
                char answer = 0;
                ASSERT_EQ(::read(ready[0], &answer, 1), 1);
                EXPECT_EQ(answer, 'w');
                ::kill(child, SIGKILL);
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ::close(ready[0]);
                ::close(ready[1]);
                EXPECT_EQ(Read(path), "old");
                if (unnamed && HasUnnamedFiles(folder)) {
                    EXPECT_EQ(Names(folder), c.remains) << "right after the kill";
                } else {
                    EXPECT_EQ(Names(folder).size(), c.remains.size() + 1) << "the temporary file of the killed save";
                }
            }
            bool saved;
            int error;
            {
                kvtest::AsOrdinaryUser user;
                platform::SafeSave save(path.string());
                saved = save && save.Write("new") && save.Commit();
                error = save.Error();
            }
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
            EXPECT_EQ(saved, c.saved);
            EXPECT_EQ(error, c.error) << std::strerror(error);
            for (const auto& [name, text] : c.contents) EXPECT_EQ(Read(folder / name), text) << name;
            EXPECT_EQ(Names(folder), c.remains);
            for (const std::string& link : c.links) EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
            // Nothing stays in the cache folder either.
            EXPECT_TRUE(Names(cache).empty() || Names(cache) == std::vector<std::string>{"kavolt"});
            EXPECT_TRUE(!fs::exists(cache / "kavolt") || fs::is_empty(cache / "kavolt"));
        }
    }
    // Both names of the hard link are still one file.
    struct stat a{}, b{};
    ASSERT_EQ(::stat((dir / "case-2/a.map").c_str(), &a), 0);
    ASSERT_EQ(::stat((dir / "case-2/b.map").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
}

// Where the file system has no unnamed files, a save sweeps what dead saves
// of the same user left, and nothing else: not a temporary file another save
// is still writing, not another user's, not a name merely like one.
TEST_F(SafeSaveTest, ASaveSweepsOnlyTheTemporaryFilesNoSaveHolds) {
    platform::SafeSave::AllowUnnamedTemporaries(false);
    const fs::path folder = dir / "real";
    Put(folder / "a.can", "old");
    Put(folder / ".kvsave-dead01", "left by a killed save");
    Put(folder / ".kvsave-dead02.gif", "left by a killed save");
    Put(folder / ".kvsave-theirs", "another user's");
    Put(folder / ".kvsave-toolong-name", "not a temporary name");
    Put(folder / ".kvsave-", "not a temporary name");
    HandOverAll(dir);
    // Run as root, the test saves as another user; else nobody else's is there.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((folder / ".kvsave-theirs").c_str(), 0, 0), 0);
    } else {
        fs::remove(folder / ".kvsave-theirs");
    }
    const std::vector<std::string> others = [&] {
        std::vector<std::string> names = {".kvsave-", ".kvsave-toolong-name"};
        if (fs::exists(folder / ".kvsave-theirs")) names.push_back(".kvsave-theirs");
        return names;
    }();
    auto with = [&](std::vector<std::string> names) {
        names.insert(names.end(), others.begin(), others.end());
        std::sort(names.begin(), names.end());
        return names;
    };
    {
        kvtest::AsOrdinaryUser user;
        platform::SafeSave running((folder / "b.can").string());
        ASSERT_TRUE(running);
        ASSERT_TRUE(running.Write("b"));
        ASSERT_TRUE(platform::SaveFileSafely((folder / "a.can").string(), "new"));
        const std::string runningName = fs::path(running.TemporaryPath()).filename().string();
        EXPECT_EQ(Names(folder), with({"a.can", runningName}));
        EXPECT_TRUE(running.Commit());
    }
    EXPECT_EQ(Read(folder / "a.can"), "new");
    EXPECT_EQ(Read(folder / "b.can"), "b");
    EXPECT_EQ(Names(folder), with({"a.can", "b.can"}));
}

}  // namespace
