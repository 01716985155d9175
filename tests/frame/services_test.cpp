/*
 * Tests of the main frame's services, each run against the fixture's frame after Start(). They
 * cover the work-memory probe against the memory limit and the command lock table, including how a
 * lock greys out and blocks a command. They also cover tool options read and clamped through a
 * settings-panel interface, the recent-file list and its menu entries, the shortcut key table, and
 * the next-open list in the ini. The last group checks how toolbar buttons are set directly while
 * a plug-in loop runs, since the idle update leaves them alone then. Tests that change the memory
 * limit, locks or undo fields set them back before they end.
 */
#include <set>

#include <QToolBar>

#include "document/image_limits.h"
#include "document/layer_factory.h"
#include "document/pelmark_doc.h"
#include "frame/command_locks.h"
#include "frame/main_menu.h"
#include "frame/next_open_list.h"
#include "framework/program_recent_list.h"
#include "tools/tool_options.h"
#include "view/pelmark_view.h"
#include "frame_fixture.h"
#include "framework/cmd_ui.h"
#include "palettes/link_palette.h"
#include "imaging/dib_create.h"
#include "platform/memory.h"

namespace frametest {
namespace {

// The work-memory probe asks for exactly its size: one byte less under the
// limit fails once with the message, the size itself passes.
TEST_F(FrameTest, ProbeSizesFollowTheImageLimit) {
    ASSERT_TRUE(Start());
    // mapTool picks the map tool setting, mode goes to CheckWorkMemory, and bytes is the size the
    // probe must get. Map tool 1 in mode 1 needs 134217728, four times the 33554432 of the other
    // two cases.
    struct Case {
        int mapTool;
        int mode;
        size_t bytes;
    } cases[] = {{0, 1, 33554432}, {1, 1, 134217728}, {0, 0, 33554432}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        SetMapToolSetting(c.mapTool);
        // The limit is set relative to what is already held, so only the probe's own request
        // decides whether it passes.
        size_t held = MemBytesInUse();
        // Cleared so that BoxTexts shows only the boxes from this case.
        boxes.Clear();
        // One byte short: with 1000 bytes held and a 33554432-byte case, the limit is 33555431, so
        // a request of exactly 33554432 fails and the probe returns 0.
        MemSetLimit(held + c.bytes - 1);
        EXPECT_EQ(Frame()->CheckWorkMemory(c.mode), 0);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"工作内存不足"});
        MemSetLimit(held + c.bytes);
        EXPECT_EQ(Frame()->CheckWorkMemory(c.mode), 1);
        // Still one box: the passing probe adds no message of its own.
        EXPECT_EQ(boxes.Count(), 1u);
        // The probe gives back all it took, so memory in use is the same as before it ran.
        EXPECT_EQ(MemBytesInUse(), held);
        // Lifted again so the next case and later tests are not limited.
        MemSetLimit(MEM_NO_LIMIT);
    }
}

// Each lock function runs on a fresh table, and the indices it sets must match the expected set
// exactly. Passing 1 instead of 0 to the edit or select locks sets only part of what 0 sets: edit
// 1 gives {6, 7} where edit 0 gives 1 to 7.
TEST(CommandLocks, EachLockFunctionSetsItsLocks) {
    using L = CommandLockTable;
    struct Case {
        const char* name;
        // A captureless lambda converts to this plain function pointer, which is how the cases
        // below fill it.
        void (*lock)(CommandLockTable&);
        std::set<int> locks;
    } cases[] = {
        {"tool", [](L& t) { t.LockToolCommands(); }, {0}},
        {"edit", [](L& t) { t.LockEditCommands(0); }, {1, 2, 3, 4, 5, 6, 7}},
        {"edit 1", [](L& t) { t.LockEditCommands(1); }, {6, 7}},
        {"select", [](L& t) { t.LockSelectCommands(0); },
         {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {"select 1", [](L& t) { t.LockSelectCommands(1); }, {8, 9, 11, 13}},
        {"animation", [](L& t) { t.LockForAnimationPlugin(); }, {8, 14, 15}},
        {"view", [](L& t) { t.LockViewCommand(); }, {25}},
        {"palette", [](L& t) { t.LockPaletteCommand(); }, {26}},
        {"layer", [](L& t) { t.LockLayerCommands(); }, {27}},
    };
    for (const Case& c : cases) {
        CommandLockTable table;
        c.lock(table);
        std::set<int> set;
        // Every index below kLocks is scanned, so a lock set by mistake also fails the comparison.
        for (int i = 0; i < CommandLockTable::kLocks; ++i)
            if (table.IsSet(i)) set.insert(i);
        EXPECT_EQ(set, c.locks) << c.name;
        table.ClearCommandLocks();
        EXPECT_FALSE(table.AnySet()) << c.name;
    }
    // LockAllCommands must set every index, not just those the single lock functions reach.
    CommandLockTable all;
    all.LockAllCommands();
    for (int i = 0; i < CommandLockTable::kLocks; ++i) EXPECT_TRUE(all.IsSet(i)) << i;
}

// LockOf maps a command id to the index of the lock that covers it, or -1 for an id under no lock.
// One lock can cover several ids: 551, 608 and 634 all give 0.
TEST(CommandLocks, CommandsFindTheirLock) {
    struct Case {
        framework::CommandId id;
        int lock;
    } cases[] = {{551, 0}, {608, 0}, {634, 0}, {34007, 1}, {34035, 2}, {34037, 3}, {34027, 4},
                 {635, 5}, {34019, 6}, {32853, 7}, {57602, 8}, {57604, 9}, {32849, 10}, {32848, 11},
                 {34014, 13}, {34013, 14}, {34024, 15}, {32852, 16}, {34032, 17}, {32855, 18},
                 {32856, 19}, {34025, 20}, {34028, 21}, {34021, 22}, {34017, 23}, {32858, 24},
                 {2030, 25}, {954, 26}, {32942, 27}, {32882, -1}, {57600, -1}};
    for (const Case& c : cases) EXPECT_EQ(CommandLockTable::LockOf(c.id), c.lock) << c.id;
}

// A set lock both greys the command in its UI state and blocks it. The animation-plugin lock
// covers ID_FILE_CLOSE, so ExecuteCommand returns false.
TEST_F(FrameTest, LockedCommandsShowDisabled) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDocument());
    CMainFrame* f = Frame();
    EXPECT_TRUE(f->QueryCommandState(framework::ID_FILE_CLOSE).IsEnabled());
    f->LockForAnimationPlugin();
    EXPECT_FALSE(f->QueryCommandState(framework::ID_FILE_CLOSE).IsEnabled());
    EXPECT_FALSE(f->ExecuteCommand(framework::ID_FILE_CLOSE));
    // The one child frame is still open, so the close did not run.
    EXPECT_EQ(f->ChildFrames().size(), 1u);
    f->ClearCommandLocks();
    EXPECT_TRUE(f->QueryCommandState(framework::ID_FILE_CLOSE).IsEnabled());
}

// Controls of a test settings panel: edit fields and combo boxes by id.
class FakeControls : public ToolOptionControls {
public:
    // What each control holds; nullopt stands for a control with nothing selected, and an id not
    // in the map reads as nullopt too.
    std::map<int, std::optional<int>> values;
    // Records only writes, so a test can tell whether ToolOptions wrote a value back to its
    // control.
    std::map<int, int> shown;
    std::optional<int> ReadControl(int id) override {
        auto it = values.find(id);
        return it == values.end() ? std::nullopt : it->second;
    }
    // A write also updates values, so a later read sees the value written.
    void WriteControl(int id, int value) override {
        shown[id] = value;
        values[id] = value;
    }
};

// GetToolOption reads the control for an index, clamps the value to that option's range, and
// writes it back only when clamping changed it. Index 4 turns 101 into 100 and rewrites it, but
// keeps 37 untouched. Index 20 raises 0 to 1, while index 21 accepts 0.
TEST(ToolOptions, ValuesAreClampedAndShown) {
    struct Case {
        int index;
        int control;
        int typed;
        int expected;
        bool rewritten;
    } cases[] = {
        {4, 414, 0, 1, true},     {4, 414, 101, 100, true}, {4, 414, 37, 37, false},
        {2, 445, 60, 50, true},   {2, 445, -1, 0, true},    {1, 443, 1, 1, false},
        {5, 430, 500, 100, true}, {7, 432, -5, 1, true},    {15, 405, -2, 0, true},
        {21, 425, 0, 0, false},   {20, 423, 0, 1, true},    {3, 412, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ToolOptions options;
        FakeControls controls;
        options.SetControls(&controls);
        controls.values[c.control] = c.typed;
        EXPECT_EQ(options.GetToolOption(c.index), c.expected);
        // Checks that a write happened exactly when the case expects one.
        EXPECT_EQ(controls.shown.count(c.control) == 1, c.rewritten);
        if (c.rewritten) {
            EXPECT_EQ(controls.shown[c.control], c.expected);
        }
    }
}

// Without controls GetToolOption answers from its cache: index 4 starts at 1, index 22 at 0, and
// index -1 gives 0.
TEST(ToolOptions, CachedValuesWithoutControls) {
    ToolOptions options;
    EXPECT_EQ(options.GetToolOption(4), 1);  // start values
    EXPECT_EQ(options.GetToolOption(22), 0);
    EXPECT_EQ(options.GetToolOption(-1), 0);
    FakeControls controls;
    options.SetControls(&controls);
    // Once controls are set, reading index 3 takes control 412's value into the cache.
    controls.values[412] = 3;
    EXPECT_EQ(options.GetToolOption(3), 3);
    controls.values[412] = std::nullopt;  // nothing selected: the last value
    EXPECT_EQ(options.GetToolOption(3), 3);
    // Index 0 comes only from SetFillSource, so the 5 in control 442 never shows.
    controls.values[442] = 5;  // the fill source is kept by the palette, not read
    options.SetFillSource(2);
    EXPECT_EQ(options.GetToolOption(0), 2);
}

// A new path takes the first empty slot, and a path already listed moves to File1 without a second
// copy. When all kProgramRecentFiles slots are full, a new path goes to File1, the others shift
// down and File10's entry is dropped.
TEST_F(FrameTest, RecentFileList) {
    ASSERT_TRUE(Start());
    // Reads the slots in order and drops empty trailing ones, so the length is the number of
    // entries.
    auto list = [] {
        std::vector<QString> files;
        for (int n = 1; n <= kProgramRecentFiles; ++n) files.push_back(ProgramRecentFile(n));
        while (!files.empty() && files.back().isEmpty()) files.pop_back();
        return files;
    };
    AddProgramRecentFile("/a.gif");
    EXPECT_EQ(list(), (std::vector<QString>{"/a.gif"}));
    AddProgramRecentFile("/b.gif");
    AddProgramRecentFile("/c.gif");
    EXPECT_EQ(list(), (std::vector<QString>{"/a.gif", "/b.gif", "/c.gif"}));
    AddProgramRecentFile("/c.gif");  // File3 moves to File1
    EXPECT_EQ(list(), (std::vector<QString>{"/c.gif", "/a.gif", "/b.gif"}));
    AddProgramRecentFile("/c.gif");  // already File1
    EXPECT_EQ(list(), (std::vector<QString>{"/c.gif", "/a.gif", "/b.gif"}));
    // After c, a, b, the paths /0 to /6 fill File4 to File10, so the list is full with /6.gif
    // last.
    for (int i = 0; i < 7; ++i) AddProgramRecentFile(QStringLiteral("/%1.gif").arg(i));
    ASSERT_EQ(list().size(), 10u);
    AddProgramRecentFile("/new.gif");  // full: the oldest is dropped
    std::vector<QString> full = list();
    ASSERT_EQ(full.size(), 10u);
    EXPECT_EQ(full.front(), "/new.gif");
    EXPECT_EQ(std::count(full.begin(), full.end(), QStringLiteral("/c.gif")), 1);
    // The shift pushed /6.gif out of File10 and moved /5.gif into it.
    EXPECT_EQ(Ini("cRecent File List", "File10"), "/5.gif");  // "/6.gif" was the oldest
}

// Menu ids 4000 to 4009 stand for File1 to File10.
TEST_F(FrameTest, RecentFileCommands) {
    WriteIni("[cRecent File List]\nFile1=/pictures/a&b.gif\n");
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    framework::CmdUI first = f->QueryCommandState(4000);
    EXPECT_TRUE(first.IsEnabled());
    // The entry reads as its number and path, with & doubled so the menu shows a literal
    // ampersand.
    EXPECT_EQ(first.Text().value_or(""), "1. /pictures/a&&b.gif");
    // An empty slot shows only its number and is disabled.
    framework::CmdUI empty = f->QueryCommandState(4009);
    EXPECT_FALSE(empty.IsEnabled());
    EXPECT_EQ(empty.Text().value_or(""), "10.");
    // Sending the empty slots' commands opens nothing; only 4000 opens its path, with the single &
    // restored.
    for (framework::CommandId id = 4001; id <= 4009; ++id) f->SendCommand(id);
    EXPECT_TRUE(app->opened.empty());
    f->SendCommand(4000);
    EXPECT_EQ(app->opened, std::vector<QString>{"/pictures/a&b.gif"});
    // Disabling the tool windows also disables a filled recent entry.
    f->SetToolWindowsDisabled(true);
    EXPECT_FALSE(f->QueryCommandState(4000).IsEnabled());
}

// ShortcutCommand gives one command id for a key and modifiers, or 0 when the table has none.
// Ctrl+Shift with Key_1 or Key_Exclam gives the same id. Ctrl+Plus counts only with
// KeypadModifier, and Ctrl+Shift+Insert gives 0 although Ctrl+Insert and Shift+Insert each have a
// command.
TEST(Shortcuts, OneCommandPerKeyAsTheAcceleratorTableGives) {
    using M = Qt::KeyboardModifiers;
    const M none, ctrl(Qt::ControlModifier), shift(Qt::ShiftModifier), alt(Qt::AltModifier);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        framework::CommandId id;
    } cases[] = {
        {Qt::Key_1, ctrl, 59392},           {Qt::Key_2, ctrl, 502},
        {Qt::Key_3, ctrl, 34000},           {Qt::Key_4, ctrl, 34009},
        {Qt::Key_5, ctrl, 59393},           {Qt::Key_6, ctrl, 32776},
        {Qt::Key_7, ctrl, 34016},           {Qt::Key_8, ctrl, 34033},
        {Qt::Key_1, ctrl | shift, 32884},   {Qt::Key_Exclam, ctrl | shift, 32884},
        {Qt::Key_4, ctrl | shift, 32887},   {Qt::Key_A, ctrl, 34014},
        {Qt::Key_C, ctrl, 57634},           {Qt::Key_D, ctrl, 34015},
        {Qt::Key_E, ctrl, 32852},           {Qt::Key_K, ctrl, 32850},
        {Qt::Key_N, ctrl, 57600},           {Qt::Key_N, ctrl | shift, 34010},
        {Qt::Key_O, ctrl, 57601},           {Qt::Key_P, ctrl, 57607},
        {Qt::Key_R, ctrl, 57644},           {Qt::Key_S, ctrl, 57603},
        {Qt::Key_V, ctrl, 57637},           {Qt::Key_W, ctrl, 57602},
        {Qt::Key_W, ctrl | shift, 657},     {Qt::Key_X, ctrl, 57635},
        {Qt::Key_X, alt, 57665},            {Qt::Key_Z, ctrl, 57643},
        {Qt::Key_Insert, ctrl, 57634},      {Qt::Key_Insert, shift, 57637},
        {Qt::Key_Insert, ctrl | shift, 0},  {Qt::Key_Delete, shift, 57635},
        {Qt::Key_Delete, none, 32853},      {Qt::Key_Backspace, alt, 57643},
        {Qt::Key_F1, none, 57670},          {Qt::Key_F1, shift, 57669},
        {Qt::Key_F6, none, 57680},          {Qt::Key_F6, shift, 57681},
        {Qt::Key_Plus, ctrl | Qt::KeypadModifier, 32830},
        {Qt::Key_Minus, ctrl | Qt::KeypadModifier, 32831},
        {Qt::Key_Plus, ctrl, 0},            {Qt::Key_A, none, 0},
        {Qt::Key_Z, ctrl | alt, 0},
    };
    // A failure names the key in readable form, built through QKeySequence.
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutCommand(c.key, c.mods), c.id)
            << QKeySequence(QKeyCombination(c.mods, Qt::Key(c.key))).toString().toStdString();
}

// TranslateShortcutKey acts only while a plug-in loop runs, and it returns true only when it
// handled the key. Ctrl+6 is handled, and its command hid the visible link palette. Ctrl+Q has no
// entry, so it stays unhandled even during the loop.
TEST_F(FrameTest, ShortcutKeysOnlyWhileAPluginLoopRuns) {
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    ASSERT_TRUE(f->LinkPalette()->isVisible());
    EXPECT_FALSE(f->TranslateShortcutKey(Qt::Key_6, Qt::ControlModifier));
    EXPECT_TRUE(f->LinkPalette()->isVisible());
    f->SetPluginLoopRunning(true);
    EXPECT_TRUE(f->TranslateShortcutKey(Qt::Key_6, Qt::ControlModifier));
    EXPECT_FALSE(f->LinkPalette()->isVisible());
    EXPECT_FALSE(f->TranslateShortcutKey(Qt::Key_Q, Qt::ControlModifier));
}

// GetNextOpenFile(n) reads key File(n+1), while ReadNextOpenFiles reads from File1 and stops at
// the first missing key.
TEST_F(FrameTest, NextOpenList) {
    WriteIni("[Next Open File List]\nFile1=/a.gif\nFile2=/b.gif\nFile4=/stray.gif\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetNextOpenFile(0), "/a.gif");
    // Index 2 is File3, which is absent, so the result is empty.
    EXPECT_EQ(GetNextOpenFile(2), "");
    EXPECT_EQ(ReadNextOpenFiles(), QStringList({"/a.gif", "/b.gif"}));  // up to the gap
    ClearNextOpenFiles();  // every key, also past a gap
    for (const char* key : {"File1", "File2", "File4"}) EXPECT_EQ(Ini("Next Open File List", key), "<none>");
    // A 301-character path: GetNextOpenFile cuts it to kNextOpenPathMax, while ReadNextOpenFiles
    // returns all 301 characters.
    ASSERT_TRUE(SetNextOpenFile(QStringLiteral("/") + QString(300, u'x'), 0));
    EXPECT_EQ(GetNextOpenFile(0).size(), kNextOpenPathMax);
    EXPECT_EQ(ReadNextOpenFiles().front().size(), 301);
    // A path the file cannot hold as it is goes in as its file URL; empty
    // ones are left out without a gap.
    const QStringList paths = {"/c.gif", "/d\ne.gif", "", "/f.gif ", "/g%h.gif", "/图.gif"};
    // The empty path is skipped, so "/f.gif " lands in File3. Its trailing space, like the newline
    // in File2, is kept as a percent escape in a file URL. "/g%h.gif" is stored as it is.
    WriteNextOpenFiles(paths);
    EXPECT_EQ(Ini("Next Open File List", "File1"), "/c.gif");
    EXPECT_EQ(Ini("Next Open File List", "File2"), "file:///d%0Ae.gif");
    EXPECT_EQ(Ini("Next Open File List", "File3"), "file:///f.gif%20");
    EXPECT_EQ(Ini("Next Open File List", "File4"), "/g%h.gif");
    // Reading turns the file URLs back into the paths that were written.
    EXPECT_EQ(ReadNextOpenFiles(), QStringList({"/c.gif", "/d\ne.gif", "/f.gif ", "/g%h.gif", "/图.gif"}));
    // GetNextOpenFile decodes the URL form as well.
    EXPECT_EQ(GetNextOpenFile(1), "/d\ne.gif");
}

}  // namespace
}  // namespace frametest

namespace frametest {
namespace {

// While a plug-in loop runs, the Set*Buttons calls check or enable toolbar buttons themselves.
// Before the loop starts, SetZoomButtons leaves the button unchecked.
TEST_F(FrameTest, ButtonsFollowARunningPlugin) {
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    auto pressed = [&](QToolBar* bar, framework::CommandId id) {
        QAction* a = framework::FindCommandAction(bar, id);
        return a && a->isChecked();
    };
    auto enabled = [&](framework::CommandId id) {
        return framework::FindCommandAction(f->MainToolBar(), id)->isEnabled();
    };
    CPelmarkDoc* doc = NewDocument();
    ASSERT_TRUE(doc);
    f->SetZoomButtons(34004);  // no plug-in runs: the idle update decides
    EXPECT_FALSE(pressed(f->MainToolBar(), 34004));

    f->SetPluginLoopRunning(true);
    f->SetZoomButtons(34004);
    // Zoom buttons 34002 to 34007 act as a group, so only the one passed is checked.
    for (framework::CommandId id = 34002; id <= 34007; ++id)
        EXPECT_EQ(pressed(f->MainToolBar(), id), id == 34004) << id;
    f->SetGridButtons(2, 1);
    EXPECT_FALSE(pressed(f->MainToolBar(), 34034));
    EXPECT_TRUE(pressed(f->MainToolBar(), 34035));
    EXPECT_TRUE(pressed(f->MainToolBar(), 34016));
    EXPECT_FALSE(pressed(f->MainToolBar(), 34033));
    f->SetToneButton(640);
    EXPECT_TRUE(pressed(f->ToneBar(), 640));
    EXPECT_FALSE(pressed(f->ToneBar(), 636));
    f->SetPasteModeButton(34020);
    EXPECT_TRUE(pressed(f->MainToolBar(), 34020));
    // With the edit locks set, SetGuideButtons leaves 34036 unchecked; once the locks are cleared,
    // the same kind of call checks it.
    f->LockEditCommands(0);
    f->SetGuideButtons(true, true);
    EXPECT_FALSE(pressed(f->MainToolBar(), 34036));  // lock 3
    f->ClearCommandLocks();
    f->SetGuideButtons(true, false);
    EXPECT_TRUE(pressed(f->MainToolBar(), 34036));
    // With undo index 0, redo limit 1 and the document saved, SetEditButtons enables undo only and
    // leaves redo, copy and save off.
    doc->m_nUndoIndex = 0;
    doc->m_nRedoLimit = 1;
    doc->SetModifiedFlag(false);
    f->SetEditButtons();
    EXPECT_TRUE(enabled(framework::ID_EDIT_UNDO));
    EXPECT_FALSE(enabled(framework::ID_EDIT_REDO));
    EXPECT_FALSE(enabled(framework::ID_EDIT_COPY));
    EXPECT_FALSE(enabled(framework::ID_FILE_SAVE));
    // The idle update leaves them alone meanwhile.
    f->OnIdleUpdateCmdUI();
    EXPECT_TRUE(pressed(f->MainToolBar(), 34004));
    EXPECT_TRUE(enabled(framework::ID_EDIT_UNDO));
    // Set back to -1 so the document ends the test without an undo or redo step.
    doc->m_nUndoIndex = -1;
    doc->m_nRedoLimit = -1;
}

}  // namespace
}  // namespace frametest

namespace frametest {
namespace {

// While the animation maker runs the idle update leaves the bars alone: an
// edit and the grid commands set the toolbar themselves.
TEST_F(FrameTest, EditsAndGridCommandsSetTheToolbarWhileAPluginRuns) {
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    auto action = [&](framework::CommandId id) { return framework::FindCommandAction(f->MainToolBar(), id); };
    CPelmarkDoc* doc = NewDocument();
    ASSERT_TRUE(doc);
    // An 8 by 4 image with one layer gives select-all something to select.
    doc->m_hImage = CreateDib8(8, 4, 0);
    ASSERT_TRUE(doc->InitDib());
    ASSERT_TRUE(document::CreateLayer(*doc, 0, 1));
    // Before the plug-in flag is set, the idle update drives the bars and turns undo and copy off.
    f->OnIdleUpdateCmdUI();
    ASSERT_FALSE(action(framework::ID_EDIT_UNDO)->isEnabled());
    ASSERT_FALSE(action(framework::ID_EDIT_COPY)->isEnabled());
    // From here the idle update leaves the bars alone, so Save stays off below even though the
    // document is modified.
    doc->m_bAnimPluginRunning = 1;
    // The document was changed behind the bars, which still show it saved:
    // the edit sets the Save button too.
    doc->SetModifiedFlag(true);
    f->OnIdleUpdateCmdUI();
    ASSERT_FALSE(action(framework::ID_FILE_SAVE)->isEnabled());
    // Select-all sets undo, cut, copy and Save itself, with no idle update.
    ASSERT_TRUE(f->SendCommand(CPelmarkView::kSelectAllId));
    EXPECT_TRUE(action(framework::ID_EDIT_UNDO)->isEnabled());
    EXPECT_TRUE(action(framework::ID_EDIT_CUT)->isEnabled());
    EXPECT_TRUE(action(framework::ID_EDIT_COPY)->isEnabled());
    ASSERT_TRUE(doc->IsModified());
    EXPECT_TRUE(action(framework::ID_FILE_SAVE)->isEnabled());
    // Steps that change the document and the history, each from a state
    // just saved (as a save leaves it) whose Save button is off: the
    // toolbar follows every one.
    ASSERT_TRUE(f->SendCommand(framework::ID_EDIT_COPY));
    EXPECT_TRUE(action(framework::ID_EDIT_PASTE)->isEnabled());
    // The order matters: paste adds a step, undo takes it back and redo repeats it, so redo is off
    // once the loop ends.
    for (framework::CommandId step : {framework::ID_EDIT_PASTE, framework::ID_EDIT_UNDO, framework::ID_EDIT_REDO}) {
        SCOPED_TRACE(step);
        doc->SetModifiedFlag(false);
        doc->ResetUndoFlags();
        f->SetEditButtons();
        ASSERT_FALSE(action(framework::ID_FILE_SAVE)->isEnabled());
        const int undoIndex = doc->m_nUndoIndex;
        ASSERT_TRUE(f->SendCommand(step));
        EXPECT_NE(doc->m_nUndoIndex, undoIndex);  // the step was taken
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(action(framework::ID_FILE_SAVE)->isEnabled());
        EXPECT_EQ(action(framework::ID_EDIT_UNDO)->isEnabled(), doc->CanUndo());
        EXPECT_EQ(action(framework::ID_EDIT_REDO)->isEnabled(), doc->CanRedo());
    }
    EXPECT_FALSE(action(framework::ID_EDIT_REDO)->isEnabled());  // the redo was the last step
    // Each grid or snap command must flip its own button's check.
    for (framework::CommandId id : {CPelmarkView::kMainGridId, CPelmarkView::kSubGridId,
                                    CPelmarkView::kMainSnapId, CPelmarkView::kSubSnapId}) {
        SCOPED_TRACE(id);
        const bool before = action(id)->isChecked();
        ASSERT_TRUE(f->SendCommand(id));
        EXPECT_NE(action(id)->isChecked(), before);
    }
    // Cleared before the test ends, so the idle update drives the bars again.
    doc->m_bAnimPluginRunning = 0;
}

}  // namespace
}  // namespace frametest
