// What the Open and Save buttons do: the file selector, the checks before a
// save, and loading or saving under the chosen name.
#include <cstring>

#include "devices/mouse.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "mission/missionfile.h"

const char* const MessageNoTarget = "AT LEAST ONE TARGET MUST BE SET!";
const char* const MessageNoObjects = "DON'T FORGET OBJECTS!";
const char* const MessageNoRoute = "YOU MUST DEFINE AT LEAST ONE ROUTE!";
const char* const MessageNotPlainName = "NOT A PLAIN FILE NAME!";
const char* const MessageCannotRead = "CANNOT READ THAT FILE!";
const char* const MessageNotMission = "NOT A SOUND MISSION FILE!";
const char* const MessageNotSaved = "COULD NOT SAVE THE MISSION!";

static char* runFileSelector(uint8_t typingAllowed) {
    return fileSelector("filemenu", 50, 50, BackBuffer, cursorSprite, PointerSave, fileNameArea, 100, editorFont,
                        typingAllowed);
}

// A name typed for saving names a file of the current directory and nothing
// else: no directory part, and not the directory itself or its parent.
bool isPlainFileName(const char* name) {
    if (std::strchr(name, '/') || std::strchr(name, '\\')) return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool openMissionDialog() {
    drawLabel(60, 40, "LOAD MISSION");
    const char* name = runFileSelector(0);
    if (name[0] != 0) openMissionFile(name);
    return true;
}

void openMissionFile(const char* name) {
    char previous[sizeof missionFileName];
    std::memcpy(previous, missionFileName, sizeof previous);
    std::strncpy(missionFileName, name, sizeof missionFileName - 1);
    missionFileName[sizeof missionFileName - 1] = 0;
    uint8_t result = loadMission(missionFileName);
    if (result == MissionOk) {
        // As the main loop would on its next pass, so that the opened mission
        // starts its history unchanged.
        if (mission.objectCount > 0) mission.objects[0].type = 0;
        historyReset();
    } else {
        // The mission in memory is still the one the old name belongs to.
        std::memcpy(missionFileName, previous, sizeof previous);
        showMessage(result == MissionMalformed ? MessageNotMission : MessageCannotRead);
    }
}

bool saveMissionDialog() {
    if (mission.targetCount == 0) {
        showMessage(MessageNoTarget);
        return false;
    }
    if (mission.objectCount == 0) {
        showMessage(MessageNoObjects);
        return false;
    }
    if (mission.routeCount == 0) {
        showMessage(MessageNoRoute);
        return false;
    }
    drawLabel(60, 40, "SAVE MISSION");
    const char* name = runFileSelector(1);
    if (name[0] == 0) return true;
    if (!isPlainFileName(name)) {
        showMessage(MessageNotPlainName);
        return true;
    }
    char previous[sizeof missionFileName];
    std::memcpy(previous, missionFileName, sizeof previous);
    std::strncpy(missionFileName, name, sizeof missionFileName - 1);
    missionFileName[sizeof missionFileName - 1] = 0;
    if (!std::strchr(missionFileName, '.') && std::strlen(missionFileName) + 4 < sizeof missionFileName)
        std::strcat(missionFileName, ".MAP");
    // What was done before Save is a step of its own; what the save itself
    // does to the mission (walls, GO flags) belongs to the saved state.
    historyCommit();
    if (saveMission(missionFileName) == MissionOk) {
        historyMarkSaved();
    } else {
        std::memcpy(missionFileName, previous, sizeof previous);
        showMessage(MessageNotSaved);
    }
    return true;
}
