// The list of the current mode, drawn over the side panel picture.
#include <algorithm>

#include "editor/editor.h"
#include "graphics/frame.h"
#include "graphics/text.h"

namespace {

void drawRouteRow(int n, int y) {
    drawValue(294, static_cast<int16_t>(y + 20), static_cast<int16_t>(n + 1));
    drawSprite(pntsSprite, BackBuffer, 292, static_cast<int16_t>(y + 26));
    drawValue(308, static_cast<int16_t>(y + 26), mission.routes[n].pointCount);
}

void drawTargetRow(int n, int y) {
    const Target& target = mission.targets[n];
    drawValue(294, static_cast<int16_t>(y + 20), static_cast<int16_t>(n + 1));
    drawValue(311, static_cast<int16_t>(y + 33), target.flag);
    if (target.kind == TargetGo) {
        // The cell is the reference's high byte (column) and low byte (row),
        // shown as every cell is shown to a person: one-based, column first.
        const uint16_t cell = static_cast<uint16_t>(target.reference);
        drawValue(296, static_cast<int16_t>(y + 26), static_cast<int16_t>((cell >> 8) + 1));
        drawLabel(308, static_cast<int16_t>(y + 26), ",");
        drawValue(310, static_cast<int16_t>(y + 26), static_cast<int16_t>((cell & 0xFF) + 1));
    } else if (const ObjectEntry* object = targetObject(target)) {
        drawSprite(objectSpriteOf(object->type), BackBuffer, 299, static_cast<int16_t>(y + 26));
    }
    drawSprite(targetMarkerOf(target.kind), BackBuffer, 296, static_cast<int16_t>(y + 24));
}

}  // namespace

void drawSidePanel(int16_t first, int16_t mode) {
    if (mode < ModeTerrain || mode > ModeTargets) return;
    first = std::max<int16_t>(first, 0);
    const int length = listLength[mode];
    // Bottom row first, at most eight rows.
    for (int i = std::min(length - first, 7); i >= 0; i--) {
        const int n = first + i;
        if (n >= length) continue;
        const int y = 18 * i;
        switch (mode) {
        case ModeTerrain:
            if (n < TerrainKinds) drawSprite(terrainTiles[n], BackBuffer, 293, static_cast<int16_t>(y + 20));
            break;
        case ModeWalls:
            if (n < WallKinds) {
                drawSprite(wallSprites[n][0], BackBuffer, 293, static_cast<int16_t>(y + 32));
                drawSprite(wallSprites[n][1], BackBuffer, 308, static_cast<int16_t>(y + 20));
            }
            break;
        case ModeObjects:
            if (n < ObjectKinds)
                drawSprite(objectSprites[objectTypeCodes[n]], BackBuffer, 297, static_cast<int16_t>(y + 22));
            break;
        case ModeRoutes:
        case ModeTargets:
            // The last item stands for the route or target the next map click creates.
            if (n == length - 1)
                drawLabel(295, static_cast<int16_t>(y + 26), "NEW..");
            else if (mode == ModeRoutes && n < RouteCapacity)
                drawRouteRow(n, y);
            else if (mode == ModeTargets && n < TargetCapacity)
                drawTargetRow(n, y);
            break;
        }
    }
}
