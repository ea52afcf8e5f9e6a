// Frames of the selection, the floating stamp, the stroke previews and the
// refusal notes over the darkest and the lightest terrain, written as PNG for
// a person to look at; and the marks keep to the map view.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/panelnote.h"
#include "graphics/text.h"
#include "mission/area.h"
#include "editor/selection.h"
#include "graphics/frame.h"
#include "loop_fixture.h"
#include "resources/pictures.h"

namespace {

constexpr uint8_t ScanCtrl = 0x1D, ScanShift = 0x2A, ScanC = 0x2E, ScanV = 0x2F;

class MarksFramesTest : public LoopTest {
protected:
    std::string framesDir = std::string(BUILD_DIR) + "/frames";
    void SetUp() override {
        LoopTest::SetUp();
        mkdir(framesDir.c_str(), 0755);
    }
    void write(const char* name) {
        const CapturedFrame& f = headlessFrames().back();
        const std::string path = framesDir + "/" + name;
        EXPECT_TRUE(writeFramePng(path.c_str(), f.pixels.data(), f.palette.data(), 3)) << path;
    }
    // The terrain kind whose tile is darkest (or lightest) on average.
    static int extremeTerrain(bool dark) {
        int best = 0;
        double bestValue = dark ? 1e9 : -1;
        for (int t = 0; t < TerrainKinds; t++) {
            const uint8_t* tile = terrainTiles[t];
            const int n = spriteWidth(tile) * spriteHeight(tile);
            double sum = 0;
            for (int i = 0; i < n; i++) {
                const uint8_t c = tile[3 + i];
                sum += 0.3 * vgaDac[3 * c] + 0.59 * vgaDac[3 * c + 1] + 0.11 * vgaDac[3 * c + 2];
            }
            if (dark ? sum / n < bestValue : sum / n > bestValue) bestValue = sum / n, best = t;
        }
        return best;
    }
    static Script& keys(Script& s, std::vector<ScriptKey> events) {
        ScriptStep step = s.steps.empty() ? stepAt(160, 100) : s.steps.back();
        step.buttons = 0;
        step.keys = std::move(events);
        s.steps.push_back(step);
        return s;
    }
    // Runs the script; the last frame shows its last step.
    static void passes(Script s) {
        quitRequested = false;
        s.steps.push_back(s.steps.back());
        s.steps.back().keys.clear();
        headlessScript(s.steps);
        while (headlessStepsLeft() > 0) mainLoopPass();
    }
    // A small house to copy: walls around, objects inside.
    static void buildHouse(int terrain) {
        for (int i = 0; i < MapCapacity; i++) mission.terrainPlane[i] = uint8_t(terrain);
        mission.objects[0] = ObjectEntry{1, 1, 0};
        mission.objectCount = 1;
        for (int c = 2; c < 5; c++) mission.bottomWallPlane[3 * 50 + c] = mission.bottomWallPlane[1 * 50 + c] = 2;
        for (int r = 2; r < 4; r++) mission.rightWallPlane[r * 50 + 1] = mission.rightWallPlane[r * 50 + 4] = 2;
        const ObjectEntry inside[] = {{3, 2, 21}, {3, 2, 22}, {2, 3, 1}};
        for (const ObjectEntry& o : inside) mission.objects[mission.objectCount++] = o;
    }
};

TEST_F(MarksFramesTest, SelectionStampAndStrokesOnDarkAndLightTerrain) {
    for (const bool dark : {true, false}) {
        SetUp();
        buildHouse(extremeTerrain(dark));
        const std::string tag = dark ? "dark" : "light";
        // A selection being dragged and then made: its frame and size.
        Script s;
        s.move(cellX(2), cellY(2));
        keys(s, {keyPress(ScanCtrl)});
        s.move(cellX(2), cellY(2), MouseLeft).move(cellX(4), cellY(3), MouseLeft);
        passes(s);
        write(("selection-drag-" + tag + ".png").c_str());
        Script e;
        e.move(cellX(4), cellY(3)).move(cellX(6), cellY(6));
        keys(e, {keyRelease(ScanCtrl)});
        passes(e);
        ASSERT_TRUE(selectionActive());
        write(("selection-" + tag + ".png").c_str());
        // The same selection in the overview.
        Script tab;
        tab.move(cellX(6), cellY(6));
        keys(tab, {keyPress(0x0F), keyRelease(0x0F)});
        passes(tab);
        write(("selection-overview-" + tag + ".png").c_str());
        passes(tab);
        Script c;
        keys(c, {keyPress(ScanCtrl), keyPress(ScanC), keyRelease(ScanC), keyPress(ScanV), keyRelease(ScanV),
                 keyRelease(ScanCtrl)});
        c.move(cellX(7), cellY(5)).move(cellX(7, 4), cellY(5, 3));
        passes(c);
        ASSERT_TRUE(stampFloating());
        write(("stamp-" + tag + ".png").c_str());

        // A refusal: the stamp over the map's right edge.
        scrollColumn = 49;
        Script r;
        r.move(cellX(12), cellY(5)).click(cellX(12), cellY(5)).move(cellX(12), cellY(5));
        passes(r);
        EXPECT_STREQ(panelNoteText(), "PASTE RUNS OFF THE MAP");
        write(("stamp-refused-" + tag + ".png").c_str());
        stampDrop();
        clearPanelNote();
        scrollColumn = 12;

        // Stroke previews: a rectangle, an outline and a run of walls.
        Script g;
        g.move(cellX(6), cellY(5));
        keys(g, {keyPress(ScanShift)});
        g.move(cellX(6), cellY(5), MouseLeft).move(cellX(10), cellY(8), MouseLeft);
        passes(g);
        write(("stroke-rectangle-" + tag + ".png").c_str());
        Script g2;
        g2.move(cellX(10), cellY(8)).move(cellX(10), cellY(8));
        keys(g2, {keyRelease(ScanShift)});
        passes(g2);

        currentMode = ModeWalls;
        Script w;
        w.move(cellX(6), cellY(5));
        keys(w, {keyPress(ScanShift)});
        w.move(cellX(6), cellY(5), MouseLeft).move(cellX(10), cellY(8), MouseLeft);
        passes(w);
        write(("stroke-outline-" + tag + ".png").c_str());
        Script w2;
        w2.move(cellX(10), cellY(8)).move(cellX(10), cellY(8));
        w2.move(cellX(2, 16), cellY(6, 5)).move(cellX(2, 16), cellY(6, 5), MouseLeft).move(cellX(2, 16), cellY(9, 5), MouseLeft);
        passes(w2);
        write(("stroke-run-" + tag + ".png").c_str());
        Script w3;
        w3.move(cellX(2, 16), cellY(9, 5));
        keys(w3, {keyRelease(ScanShift)});
        passes(w3);
    }
}

// Every note the areas and strokes give, at its longest, fits the strip
// between x 146 and the side panel.
TEST_F(MarksFramesTest, EveryNoteFitsTheNameStrip) {
    std::vector<std::string> notes = {"CTRL+DRAG SELECTS AN AREA", "NO AREA TO PASTE", "THE COMMANDO STAYS",
                                      "29 TARGETS REMOVED", "2500 CELLS CHANGED"};
    for (PasteStatus status : {PasteEmpty, PasteOffMap, PasteFullCell, PasteNoCommando})
        notes.push_back(pasteRefusalText(PasteCheck{status, 0}));
    notes.push_back(pasteRefusalText(PasteCheck{PasteTooManyObjects, 198}));
    for (const std::string& note : notes) {
        int16_t width = 0;
        uint8_t unused = 0;
        measureText(editorFont, note.c_str(), static_cast<int>(note.size()), 1, width, unused);
        EXPECT_LE(146 + width, 285) << note;
    }
}

}  // namespace
