/*
 * Inverts the current layer's colours by mapping each palette index to the nearest writable entry
 * to its inverted colour, limited to the selected and unprotected pixels.
 */
#include "plugins/tonalis/negative.h"

#include "platform/message_box.h"
#include "plugins/kit/kit_filter_masks.h"
#include "plugins/tonalis/layer_index_map.h"

void RunNegative(WinHandle hostWindow, PluginToolRecord* record, PluginToolInfo* info) {
    if (!record || !record->layers) {
        ShowMessageBox(hostWindow, "Layer is not selected", "error", MB_BTN_OK);
        return;
    }
    ImageColors image;
    if (!info || !ReadImageColors(info->image, record, &image)) return;
    MemHandle layer = ToolCurrentLayer(record);
    if (!LayerHoldsImage(layer, image.width, image.height)) return;
    // After this notice the run carries on.
    if (!record->selectionMask) ShowMessageBox(hostWindow, "選択範囲未対応", "", MB_BTN_OK);
    FilterMasks masks;
    if (!masks.Take(record->selectionMask, image.width, image.height)) {
        ShowMessageBox(hostWindow, "メモリ不足", "error", MB_BTN_OK);
        return;
    }
    uint8_t table[256];
    // XOR with 0xffffff turns each channel v into 255 - v: 0x00102030 becomes 0x00EFDFCF.
    BuildIndexTable(image, [](uint32_t c) { return c ^ 0xffffffu; }, table);
    MapLayerIndexes(layer, layer, image.width, image.height, table, masks.Protect(), masks.Selection(), record);
    masks.Release();
    WinSendMessage(hostWindow, WM_PLUGIN_STATUS, PLUGIN_STATUS_REFRESH_VIEW, 0);
}
