// The program's spine: start-up, one pass of the main loop, and the whole run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "dialogs/dialogs.h"
#include "editor/arguments.h"
#include "editor/closing.h"
#include "editor/editor.h"
#include "editor/gesture.h"
#include "editor/maplayer.h"
#include "editor/history.h"
#include "editor/idle.h"
#include "editor/limitnotes.h"
#include "editor/listfind.h"
#include "editor/navigation.h"
#include "editor/overview.h"
#include "editor/panelnote.h"
#include "editor/problemmark.h"
#include "editor/recovery.h"
#include "editor/selection.h"
#include "editor/shortcuts.h"
#include "editor/title.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "mission/doctor.h"
#include "mission/mission.h"
#include "resources/archive.h"
#include "resources/datafind.h"
#include "resources/palette.h"
#include "resources/pictures.h"

void* (*backBufferAllocator)(size_t size) = std::malloc;

// A slot is emptied before its load, so a resource that cannot be loaded
// leaves nothing behind. Freeing what an earlier start-up put there keeps a
// second start-up in the same process (the tests) from leaking it.
static void loadSpriteInto(uint8_t** slot, const char* name) {
    std::free(*slot);
    *slot = nullptr;
    loadSprite(name, slot);
}

void loadMapSprites() {
    char name[8];
    for (int i = 0; i < ObjectKinds; i++) {
        std::snprintf(name, sizeof name, "e%d", i);
        loadSpriteInto(&objectSprites[objectTypeCodes[i]], name);
    }
    for (int j = 0; j < WallKinds; j++) {
        std::snprintf(name, sizeof name, "s%d0", j);
        loadSpriteInto(&wallSprites[j][0], name);
    }
    for (int j = 0; j < WallKinds; j++) {
        std::snprintf(name, sizeof name, "s%d1", j);
        loadSpriteInto(&wallSprites[j][1], name);
    }
    for (int l = 0; l < TerrainKinds; l++) {
        std::snprintf(name, sizeof name, "l%d", l);
        loadSpriteInto(&terrainTiles[l], name);
    }
    loadSpriteInto(&targetMarkers[0], "point2");
    loadSpriteInto(&targetMarkers[1], "point1");
    loadSpriteInto(&targetMarkers[2], "point3");
}

// Fails the start-up when the archive cannot be read at all: without it the
// editor would show an empty screen with no pointer and no way to tell why.
static void checkResourceFile() {
    if (resourceFilePath[0] == 0) {
        std::string found, tried;
        if (!findArchive(executableDirectory(), found, tried))
            fatalError(("ERROR: Resource file not found: " + tried).c_str());
        setResourceFile(found.c_str());
    }
    FILE* f = std::fopen(resourceFilePath, "rb");
    if (!f) {
        char message[sizeof resourceFilePath + 64];
        std::snprintf(message, sizeof message, "ERROR: Resource file not found: %s", resourceFilePath);
        fatalError(message);
    }
    std::fclose(f);
}

void startEditor() {
    installExitHooks();
    platformInstallSignalHandlers();
    // The platform has already made sure a display exists (before anything
    // else, without showing a window); the archive is checked before the
    // window opens.
    checkResourceFile();

    resetEditorState();

    loadSpriteInto(&menuSprite, "menu");
    loadSpriteInto(&pntsSprite, "pnts");
    loadSpriteInto(&menu2Sprite, "menu2");
    loadSpriteInto(&cursorSprite, "cursor");
    loadSpriteInto(&modebtnSprite, "modebtn");
    loadSpriteInto(&uusimenuSprite, "uusimenu");
    loadSpriteInto(&setmenuSprite, "setmenu");
    loadSpriteInto(&tarbtnSprite, "tarbtn");

    // The mission's storage is part of the mission record itself.
    if (!PointerSave) PointerSave = static_cast<uint8_t*>(std::calloc(PointerSaveSize, 1));
    if (!PointerSave) fatalError("ERROR: Not enough conventional memory");

    loadMapSprites();
    std::free(editorFont);
    editorFont = nullptr;
    loadFont(&editorFont, "font");
    mapLayerForget();  // new sprites may sit where the old ones were

    if (!BackBuffer) BackBuffer = static_cast<uint8_t*>(backBufferAllocator(FrameSize));
    if (!BackBuffer) fatalError("ERROR: Not enough conventional memory");

    PointerSave[0] = 0;
    if (!platform->videoOpen()) fatalError("ERROR: No display available");  // no window could be opened
    if (!initMouse(320, 200)) fatalError("ERROR: Mouse driver not found");
    setTimerRate(200);
    loadPalette("col");
    buildTintTable("col", BackBuffer, tintTableA, 12, 60, 4, 10);
    buildTintTable("col", BackBuffer, tintTableB, 6, 60, 4, 10);
    clearMission();
    historyReset();
    drawEditorScreen(0, 0, ModeTerrain, 0);
    if (enterStartPlace()) {  // the mission named on the command line, behind the help
        countObjectsPerCell(0, 0);
        drawEditorScreen(0, 0, ModeTerrain, 0);
    }
    updateWindowTitle(true);
    showHelp();
    installKeyboardHandler();
    installFieldRefusalNotes();
    setMousePosition(160, 100);
    currentMode = ModeTerrain;
    targetKind = 0;
    pressState = PressIdle;
    quitRequested = false;
    dropDialogInput();  // the key that closed the help is the help's
}

static bool inside(int x, int y, int x1, int x2, int y1, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// Step L7: the map size arrows, on the first pass of a press only.
static void sizeButtonStep() {
    const int x = mouseX, y = mouseY;
    int16_t& width = mission.width;
    int16_t& height = mission.height;
    if (inside(x, y, 190, 200, 183, 191)) {
        if (x <= 194) {
            if (width > 2) removeLastColumn();
        } else if ((width + 1) * height <= MaxMapCells) {
            addColumn();
        }
    }
    if (inside(x, y, 177, 185, 186, 197)) {
        // The planes are stored row by row: the bottom row simply goes out of
        // view, and comes back as it was when the map grows again.
        if (y <= 190)
            height--;
        else if ((height + 1) * width <= MaxMapCells)
            height++;
    }
    if (width < 2) width = 2;
    if (width > 100) width = 100;
    if (height < 2) height = 2;
    if (height > 100) height = 100;
}

// Shift+click: ten clicks at once, each stopping where a single click would.
static void sizeButtons() {
    const OutsideCount before = countOutsideMap(mission);
    const int clicks = shiftHeld() ? 10 : 1;
    for (int i = 0; i < clicks; i++) {
        const int16_t width = mission.width, height = mission.height;
        sizeButtonStep();
        // A step that changed nothing met a limit; the ones after it would too.
        if (mission.width == width && mission.height == height) {
            noteSizeLimit(width, height);
            break;
        }
    }
    noteDroppedOutside(before);
}

static void leftButtonSteps() {
    const int x = mouseX, y = mouseY;
    if (inside(x, y, 206, 242, 186, 195)) {  // L1: New
        newMissionDialog();
        pressState = PressAfterDialog;
    }
    for (int i = 0; i < 5; i++)  // L2: modes
        if (inside(x, y, modeButtonX[i] + 1, modeButtonX[i] + 39, modeButtonY[i], modeButtonY[i] + 7))
            currentMode = static_cast<int16_t>(i);
    for (int k = 0; k < 3; k++)  // L3: target kinds
        if (inside(x, y, 105, 143, kindButtonY[k], kindButtonY[k] + 4)) targetKind = static_cast<int16_t>(k);
    if (x >= 295 && x <= 318) leftClickList();  // L4
    if (x >= 295 && x <= 318) listDoubleClick();
    if (inside(x, y, 245, 281, 175, 184)) {  // L5: Open
        if (openMissionDialog()) pressState = PressAfterDialog;
    }
    if (inside(x, y, 245, 281, 186, 195)) {  // L6: Save; its message boxes leave the press alone
        if (saveMissionDialog()) pressState = PressAfterDialog;
    }
    // The help button answers a new press only, as F1 answers a key.
    if (pressState == PressIdle && inside(x, y, HelpButtonLeft, HelpButtonRight, HelpButtonTop, HelpButtonBottom)) {
        showHelp();
        dropDialogInput();
        pressState = PressAfterDialog;
    }
    // The CHECK button, as F2, answers a new press only.
    if (pressState == PressIdle && inside(x, y, CheckButtonLeft, CheckButtonRight, CheckButtonTop, CheckButtonBottom)) {
        problemListScreen();
        pressState = PressAfterDialog;
    }
    if (pressState == PressIdle) sizeButtons();  // L7
    // L8: terrain keeps painting while held; every other tool acts once per press.
    if ((pressState == PressIdle || (pressState == PressHandled && currentMode == ModeTerrain)) &&
        inside(x, y, 0, 285, 0, 169) && hoverColumn >= 0 && hoverColumn < mission.width && hoverRow >= 0 &&
        hoverRow < mission.height)
        leftClickMapTool();
    if (inside(x, y, 206, 242, 175, 184)) {  // L9: Settings
        settingsScreen();
        pressState = PressAfterDialog;
    }
    if (pressState == PressIdle) pressState = PressHandled;  // L10
}

static void buttonUpSteps() {
    if ((mouseButtons & MouseRight) && pressState == PressIdle) {  // R1
        const int x = mouseX, y = mouseY;
        if (x >= 295 && x <= 318) rightClickList();
        if (inside(x, y, 0, 285, 0, 169) && hoverColumn >= 0 && hoverColumn < mission.width && hoverRow >= 0 &&
            hoverRow < mission.height)
            rightClickMapTool();
        pressState = PressHandled;
    }
    if ((mouseButtons & (MouseLeft | MouseRight)) == 0) pressState = PressIdle;  // R2
    if (TickCounter > 4) {  // R3: edge scrolling, one step per 5 ticks at most
        TickCounter = 0;
        if (pointerTouchesEdges()) {
            if (mouseX <= 1) scrollColumn--;
        if (mouseY <= 1) scrollRow--;
            if (mouseX >= 319) scrollColumn++;
            if (mouseY >= 199) scrollRow++;
        }
    }
}

void mainLoopPass() {
    idlePassStarted();
    hoverColumn = static_cast<int16_t>(mouseX / 21 + scrollColumn - 12);
    hoverRow = static_cast<int16_t>(mouseY / 17 + scrollRow - 9);
    // The first object is always the commando; an empty mission has none to change.
    if (mission.objectCount > 0) mission.objects[0].type = 0;
    // A press (a whole drag, a dialog it opened) is one step, ended once
    // every button is up.
    if ((mouseButtons & (MouseLeft | MouseRight)) == 0) historyCommit();
    recoveryPass();
    closingPass();  // the window's close button, answered on the main screen
    updateWindowTitle();

    handleShortcutKeys();
    navigationPass();
    if (gesturePress()) {
        // A selection, a stroke, a pick or a stamp: the plain tools never see the press.
    } else if (overviewPress()) {
        // A press over the overview is the overview's; the panels work as ever.
    } else if (mouseButtons & MouseLeft)
        leftButtonSteps();
    else
        buttonUpSteps();

    if (scrollColumn < 12) scrollColumn = 12;
    if (scrollRow < 9) scrollRow = 9;
    if (scrollColumn >= mission.width) scrollColumn = static_cast<int16_t>(mission.width - 1);
    if (scrollRow >= mission.height) scrollRow = static_cast<int16_t>(mission.height - 1);
    viewOriginColumn = static_cast<int16_t>(scrollColumn - 12);
    viewOriginRow = static_cast<int16_t>(scrollRow - 9);

    selectionPass();
    countObjectsPerCell(viewOriginColumn, viewOriginRow);
    // Keys typed into a dialog this pass opened were the dialog's; what
    // arrives while the frame is drawn is handled next pass.
    dropDialogInput();
    drawEditorScreen(viewOriginColumn, viewOriginRow, currentMode, targetKind);
    countObjectsPerCell(viewOriginColumn, viewOriginRow);

    if (isKeyDown(KeyBits, ScanF1)) {
        showHelp();
        dropDialogInput();
    }
    if (isKeyDown(KeyBits, ScanF2)) {
        problemListScreen();
        pressState = PressAfterDialog;
    }
    // Escape cancels a drag, drops a stamp, ends the selection, and only then quits.
    escapePass();
    idlePassEnded();
}

void runMainLoop() {
    gestureStart();
    while (!quitRequested) {
        // Asleep, the loop still keeps unsaved work and lets a timed note go.
        if (mainLoopMayIdle()) {
            const bool input = mainLoopIdleWait();
            platformCheckQuit();  // a signal's quit request wakes the wait
            if (!input && !panelNoteShowing() && !problemMarkShowing()) {
                const bool lasting = lastingPanelNoteShowing();
                recoveryPass();
                // A refresh may put up a note of where the work went: it is drawn now.
                if (lastingPanelNoteShowing() == lasting) continue;
            }
        }
        mainLoopPass();
    }
}

int editorMain(int, char**) {
    startEditor();
    recoveryStart();
    closingInstall();
    runMainLoop();
    recoveryOnExit();  // Escape ends at once, the unsaved work kept
    return 1;  // the quit test's answer, and the program's exit status
}
