// Opening a document through its file-format plug-in.
#include <QFileInfo>

#include "document/doc_globals.h"
#include "document/image_limits.h"
#include "document/layer_factory.h"
#include "document/pelmark_doc.h"
#include "framework/program_recent_list.h"
#include "imaging/dib.h"
#include "imaging/dib_geometry.h"
#include "platform/module.h"
#include "plugin_api/plugin_api.h"
#include "plugin_host/block_checks.h"
#include "plugin_host/file_io_state.h"
#include "plugin_host/format_plugins.h"
#include "plugin_host/host_messages.h"
#include "plugin_host/lent_color_reduce.h"
#include "plugin_host/offered_blocks.h"
#include "plugin_host/plugin_frame.h"
#include "document/display_toggles.h"

namespace {

// The argument for PluginFrame::ProbeWorkMemory once the read has succeeded; a false answer there
// ends the open without a message.
constexpr int kOpenProbe = 0;
const char* const kUnreadable = "文件无法读取。";

// Frees the block only when the handle is set, then always nulls it, so a second call on the same
// member frees nothing.
void Release(MemHandle& h) {
    if (h) MemFree(h);
    h = nullptr;
}

}  // namespace

// Frees the main image, every layer and channel slot and the underlay, drops the underlay palette
// and zeroes the counts, underlay flags and edit layer. Failed opens and the start of layer
// collection both rely on this leaving no block held.
void CPelmarkDoc::ReleaseOpenedBlocks() {
    Release(m_hImage);
    for (MemHandle& layer : m_hLayers) Release(layer);
    for (MemHandle& channel : m_hChannels) Release(channel);
    Release(m_hUnderlay);
    m_pUnderlayPalette.reset();
    m_nLayerCount = 0;
    m_nChannelCount = 0;
    m_bHasUnderlay = 0;
    m_bUnderlayCheck = 0;
    m_bUnderlayState = 0;
    m_nEditLayer = 0;
}

// Returns true only when a plug-in read gives an indexed image within the size limit; on every
// later failure the lambda below frees what was taken, so the document ends empty.
bool CPelmarkDoc::OnOpenDocument(const QString& path) {
    using namespace plugin_host;
    // Cleared so a flag left by an earlier open neither skips the reduce question below nor marks
    // this document modified at the end.
    document::SetNoReduceQuestion(false);
    DeleteContents();
    platform::Module library;
    std::string libraryPath;
    // A false answer returns before anything was allocated, so no cleanup is needed yet.
    if (!LoadFormatPluginFor(path, path.toUpper(), PluginListMode::Reading, false, library, libraryPath))
        return false;

    WinHandle mainWindow = PluginFrame::Get().PluginParentWindow();
    // Passed as the last argument of each plug-in entry point.
    const char* own = libraryPath.c_str();
    PluginImage image{};
    // Set once ImportGR has returned; only then does a failure ask the library to free the blocks
    // it still offers.
    bool readReturned = false;
    // Whatever the plug-in handed over is freed on every failing path: what
    // the document took, then what the plug-in still offers.
    auto fail = [&](const char* message) {
        // A null message means nothing is shown, because the caller already showed something or
        // the user cancelled.
        if (message) ShowPluginInfo(QString::fromUtf8(message));
        if (image.image) MemFree(image.image);
        image.image = nullptr;
        ReleaseOpenedBlocks();
        if (readReturned) FreeOfferedBlocks(library);
        return false;
    };

    PluginPathBuffer pathBuffer;
    // A path the buffer cannot take is reported as a file that cannot be opened.
    if (!PluginPathBufferSet(&pathBuffer, path.toUtf8().constData()))
        return fail(PluginResultMessage(PLUGIN_RESULT_CANNOT_OPEN, 0));

    // Optional. It gets a copy of the path buffer, so anything it writes there leaves the path
    // given to ImportGR unchanged; a nonzero answer cancels quietly.
    if (auto dlgIn = library.symbol<PluginImportDlgInFn>("ImportDlgIn")) {
        PluginPathBuffer copy = pathBuffer;
        if (dlgIn(mainWindow, &copy, &image, own) != 0) return fail(nullptr);
    }
    if (auto setGenshoku = library.symbol<PluginSetGenshokuFn>("SetGenshoku")) {
        // Hands over each slot of the lent colour-reduce table together with its slot index.
        for (int32_t i = 0; i < COLOR_REDUCE_SLOTS; ++i)
            setGenshoku(ColorReduceTableGet(&LentColorReduceTable(), i), i);
    }
    // A plug-in that knows the largest image can leave a larger one unread.
    const MaxImageSize max = GetMaxImageSize();
    if (auto setMax = library.symbol<PluginSetSizeFn>("SetMaxImageSize")) setMax(max.width, max.height);
    auto importGR = library.symbol<PluginImportFn>("ImportGR");
    // ImportGR is the only entry point the open cannot do without.
    if (!importGR) return fail(kUnreadable);
    // Cleared so that after the call the field holds only what ImportGR stored, not something
    // ImportDlgIn left there.
    image.image = nullptr;
    uint16_t code = importGR(mainWindow, &pathBuffer, &image, own);
    readReturned = true;
    if (code != PLUGIN_RESULT_OK) return fail(PluginResultMessage(code, 0));
    // A success code with no image block is still a failure.
    if (!image.image) return fail(kUnreadable);

    if (!PluginFrame::Get().ProbeWorkMemory(kOpenProbe)) return fail(nullptr);
    int width = 0, height = 0;
    // Checks that the block is a usable image and fills in its size.
    if (!DeliveredImageFits(image.image, &width, &height))
        return fail(PluginResultMessage(PLUGIN_RESULT_BAD_FORMAT, 0));
    // With a limit of 4096x4096, a 5000x300 image fails here, and the message shows the limit, not
    // the image's size.
    if (width > max.width || height > max.height) {
        ShowPluginInfo(QString::asprintf("画面尺寸 %dx%d 过大。", max.width, max.height));
        return fail(nullptr);
    }

    // Layers, packed into the first slots in the plug-in's order. A handle
    // the plug-in hands over twice is taken once.
    ReleaseOpenedBlocks();
    // A handle counts as taken when it is the main image, the underlay, or already sits in a layer
    // or channel slot; rejected blocks check this so they are never freed under another owner.
    auto HandleTaken = [&](MemHandle h) {
        if (h == image.image || h == m_hUnderlay) return true;
        for (MemHandle l : m_hLayers)
            if (l == h) return true;
        for (MemHandle c : m_hChannels)
            if (c == h) return true;
        return false;
    };
    int editLayer = 0;
    bool badBlock = false;
    // Each slot index is asked for once. If the plug-in returns blocks at 0 and 2 and nothing at
    // 1, the document gets m_hLayers[0..1], and fromPlugin becomes {0, 2}.
    if (auto getLayer = library.symbol<PluginGetBlockFn>("GetLayer")) {
        int fromPlugin[document::kLayerSlots];
        int delivered = 0;
        for (int32_t i = 0; i < document::kLayerSlots; ++i) {
            int32_t index = i;
            MemHandle layer = getLayer(&index);
            if (!layer) continue;
            ++delivered;
            if (!LayerFitsImage(layer, width, height) || HandleTaken(layer)) {
                if (!HandleTaken(layer)) MemFree(layer);
                badBlock = true;
                continue;
            }
            fromPlugin[m_nLayerCount] = i;
            m_hLayers[size_t(m_nLayerCount++)] = layer;
        }
        // When layers were delivered but none fitted, the open fails; when none were delivered, it
        // goes on without layers.
        if (delivered && !m_nLayerCount) return fail(PluginResultMessage(PLUGIN_RESULT_BAD_FORMAT, 0));
        if (auto getEdit = library.symbol<PluginGetCheckFn>("GetEditLayerCheck")) {
            int32_t arg = 99;
            // The answer is a plug-in slot index, mapped through fromPlugin to the packed
            // position. With fromPlugin {0, 2}, an answer of 2 gives editLayer 1, and no match
            // leaves 0.
            int wanted = getEdit(&arg);
            for (int k = 0; k < m_nLayerCount; ++k)
                if (fromPlugin[k] == wanted) editLayer = k;
        }
    }
    // Unlike layers, channels keep the plug-in's slot index, so m_nChannelCount counts them but
    // does not index them.
    if (auto getChannel = library.symbol<PluginGetBlockFn>("GetChannel")) {
        for (int32_t i = 0; i < document::kChannelSlots; ++i) {
            int32_t index = i;
            MemHandle channel = getChannel(&index);
            if (!channel) continue;
            if (!MemIsValid(channel) || HandleTaken(channel)) {
                badBlock = true;
                continue;
            }
            m_hChannels[size_t(i)] = channel;
            ++m_nChannelCount;
        }
    }
    if (auto getSitae = library.symbol<PluginGetBlockFn>("GetSitae")) {
        int32_t arg = 99;
        MemHandle underlay = getSitae(&arg);
        // The underlay must pass the same image check as the main image, but its size is not
        // compared with it.
        if (underlay && (!DeliveredImageFits(underlay, nullptr, nullptr) || HandleTaken(underlay))) {
            if (!HandleTaken(underlay)) MemFree(underlay);
            underlay = nullptr;
            badBlock = true;
        }
        if (underlay) {
            m_hUnderlay = underlay;
            LogicalPalette palette;
            // Without a palette the underlay block stays in m_hUnderlay, while m_bHasUnderlay
            // keeps the 0 set by ReleaseOpenedBlocks.
            if (CreatePaletteFromDib(m_hUnderlay, &palette)) {
                m_pUnderlayPalette = palette;
                m_bHasUnderlay = 1;
                m_bUnderlayState = 1;
                if (auto getCheck = library.symbol<PluginGetCheckFn>("GetSitaeCheck")) {
                    int32_t checkArg = 99;
                    m_bUnderlayCheck = getCheck(&checkArg);
                }
            } else {
                m_pUnderlayPalette.reset();
            }
        }
    }
    // One message covers every rejected block, and the open goes on.
    if (badBlock) ShowPluginInfo(QString::fromUtf8(PluginResultMessage(PLUGIN_RESULT_BAD_FORMAT, 0)));

    m_szPath = path;
    bool reduced = false;
    // A 2-colour image is expanded, a 256-colour one is kept, a 16-colour one gets the palette
    // lock and colour mode 1, and any other count is reduced to 256.
    switch (image.colors) {
    case 2: image.image = ExpandMonoDib(image.image); break;
    case 256: break;
    case 16:
        m_wPaletteLock = 0xFFFE;
        m_nColorMode = 1;
        break;
    default: {
        // When the user declines the reduction, the open fails without a message.
        if (!document::IsNoReduceQuestion() && !AskPluginOkCancel(QStringLiteral("减色开始。"))) return fail(nullptr);
        MemHandle result = nullptr;
        switch (ReduceOpenedImageTo256(image.image, &result)) {
        case ReduceOutcome::Done:
            // The original block is freed and the reduced one takes its place; reduced marks the
            // document modified at the end.
            MemFree(image.image);
            image.image = result;
            reduced = true;
            break;
        case ReduceOutcome::NoMemory: return fail("减色所需要的内存不足。");
        case ReduceOutcome::Failed: return fail("减色失败。");
        }
        break;
    }
    }
    // The editor holds indexed images only.
    if (!IsDibIndexed(image.image)) return fail(PluginResultMessage(PLUGIN_RESULT_BAD_FORMAT, 0));

    // The document takes the block, and image.image is nulled so a later failure frees it only
    // once, through ReleaseOpenedBlocks.
    Release(m_hImage);
    m_hImage = std::exchange(image.image, nullptr);
    library.reset();
    InitDib();
    // A 2-colour file whose expanded image turns out to be a 16-colour DIB gets the same lock as
    // case 16.
    if (image.colors == 2 && m_hImage && IsSixteenColorDib(m_hImage)) {
        m_wPaletteLock = 0xFFFE;
        m_nColorMode = 1;
    }
    if (!m_hImage) return fail(kUnreadable);

    // canonicalFilePath is empty when the file cannot be resolved, and then the path is used as
    // given.
    QString longPath = QFileInfo(path).canonicalFilePath();
    SetPathName(longPath.isEmpty() ? path : longPath);
    AddProgramRecentFile(GetPathName());
    SetModifiedFlag(false);
    if (m_nLayerCount == 0) {
        // The layer holds the picture the file gave: the layers are composed
        // into the image from here on.
        if (document::CreateLayer(*this, 0, 1)) document::CopyImageToLayer(m_hImage, m_hLayers[0]);
        // Run only when the document started with no plug-in layers and the layer was created
        // here.
        PluginFrame::Get().RebuildLayerPalette(this);
    }
    // Chosen during layer collection; it stays 0 when the layer was created above.
    m_nEditLayer = editLayer;
    PluginFrame::Get().ShowLayersOf(this);
    PluginFrame::Get().ShowPositionOf(this);
    // Also true when the no-reduce flag was set during this open, not only when a reduction ran.
    if (reduced || document::IsNoReduceQuestion()) SetModifiedFlag(true);
    SwitchOffViewDisplayToggles();
    // The file is locked last, only after every check has passed.
    LockFile(path);
    return true;
}
