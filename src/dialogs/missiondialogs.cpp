// What the Open and Save buttons (and Ctrl+O, Ctrl+S) do: the questions, the
// file selector, the checks before a save, and loading or saving under the
// chosen name.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices/mouse.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "editor/panelnote.h"
#include "editor/recovery.h"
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
const char* const MessageHowToGoOn = "PRESS A KEY OR CLICK TO GO ON";
const char* const QuestionSaveInMissions = "THIS FOLDER CANNOT BE WRITTEN. SAVE IN ~/MISSIONS?";

namespace {

// The name a mission has before it is first opened or saved; no name the
// selector lists or Save accepts can be it.
const char* const UnnamedMission = "_TEMP.MIS";

constexpr uint8_t Ink = 2, PlateFace = 12, PlateLight = 26, PlateDark = 27;

// Tray icons of the two titles, so that the dialogs are told apart at a
// glance: an arrow out of the tray (Open) or into it (Save).
const char* const OpenIcon[7] = {"...#...", "..###..", ".#.#.#.", "...#...", "#.....#", "#.....#", "#######"};
const char* const SaveIcon[7] = {"...#...", "...#...", ".#.#.#.", "..###..", "#.....#", "#.....#", "#######"};

// The title of the file selector on a plate of its own, so that it reads over
// any terrain, with a word on what to do.
void drawTitlePlate(const char* title, const char* hint, const char* const icon[7]) {
    erasePointer(BackBuffer, PointerSave);
    int16_t titleWidth = 0, hintWidth = 0;
    uint8_t unused = 0;
    measureText(editorFont, title, static_cast<int>(std::strlen(title)), 1, titleWidth, unused);
    measureText(editorFont, hint, static_cast<int>(std::strlen(hint)), 1, hintWidth, unused);
    const int16_t hintX = static_cast<int16_t>(60 + titleWidth + 9);
    const int16_t left = 46, top = 35, right = static_cast<int16_t>(hintX + hintWidth + 6), bottom = 50;
    fillRect(BackBuffer, left, top, right, bottom, PlateFace);
    fillRect(BackBuffer, left, top, right, top + 1, PlateLight);
    fillRect(BackBuffer, left, top, left + 1, bottom, PlateLight);
    fillRect(BackBuffer, left, bottom - 1, right, bottom, PlateDark);
    fillRect(BackBuffer, right - 1, top, right, bottom, PlateDark);
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 7; x++)
            if (icon[y][x] == '#')
                fillRect(BackBuffer, static_cast<int16_t>(50 + x), static_cast<int16_t>(39 + y),
                         static_cast<int16_t>(51 + x), static_cast<int16_t>(40 + y), Ink);
    // A groove between the title and the hint.
    fillRect(BackBuffer, static_cast<int16_t>(hintX - 5), 38, static_cast<int16_t>(hintX - 4), 47, PlateDark);
    fillRect(BackBuffer, static_cast<int16_t>(hintX - 4), 38, static_cast<int16_t>(hintX - 3), 47, PlateLight);
    drawLabel(60, 40, title);
    drawLabel(hintX, 40, hint);
}

char* runFileSelector(uint8_t typingAllowed, const char* initialName,
                      const char* (*refusal)(const char* name) = nullptr) {
    return fileSelector("filemenu", 50, 50, BackBuffer, cursorSprite, PointerSave, fileNameArea, 100, editorFont,
                        typingAllowed, initialName, refusal);
}

// Why Save refuses a name, told while its dialog stays open.
const char* saveRefusal(const char* typed) {
    char fileName[sizeof missionFileName];
    return missionFileNameFor(typed, fileName, sizeof fileName);
}

// What the Save dialog's name box starts with: the mission's own name when
// Save would write it; for another name (a mission opened as desert.json or
// CAMPAIGN01.MAP) its stem when that makes a name Save takes, else nothing.
// Never a shortened name, which would stand for another file.
const char* saveDialogStartName(char (&suggestion)[MaxListedNameLength + 1]) {
    if (!missionHasFile()) return nullptr;
    if (saveAcceptsName(missionFileName)) return missionFileName;
    const char* point = std::strchr(missionFileName, '.');
    const size_t stem = point ? size_t(point - missionFileName) : std::strlen(missionFileName);
    if (stem == 0 || stem > 8) return nullptr;
    std::snprintf(suggestion, sizeof suggestion, "%.*s.MAP", static_cast<int>(stem), missionFileName);
    return saveAcceptsName(suggestion) ? suggestion : nullptr;
}

// The three checks of the Save button: all that is missing, in one message.
bool saveChecksPass() {
    const char* missing[3];
    int count = 0;
    if (mission.targetCount == 0) missing[count++] = MessageNoTarget;
    if (mission.objectCount == 0) missing[count++] = MessageNoObjects;
    if (mission.routeCount == 0) missing[count++] = MessageNoRoute;
    if (count == 0) return true;
    showMessageLines(missing, count);
    return false;
}

bool isRegularFile(const char* name) {
    struct stat info;
    return stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

// A save needs a folder it can write: in one it cannot (installed samples, a
// read-only medium), the designer may save in ~/MISSIONS instead, which is
// made if needed and becomes the working folder. False: no save now.
bool saveFolderWritable(bool& moved) {
    moved = false;
    if (access(".", W_OK) == 0) return true;
    if (!askQuestion(QuestionSaveInMissions)) return false;
    const char* home = std::getenv("HOME");
    char folder[4096];
    if (!home || !home[0] || std::snprintf(folder, sizeof folder, "%s/MISSIONS", home) >= int(sizeof folder) ||
        (mkdir(folder, 0777) != 0 && errno != EEXIST) || chdir(folder) != 0) {
        showMessage(MessageNotSaved);
        return false;
    }
    moved = true;
    return true;
}

// A system error in plain words, as the message's second line gives it.
const char* plainReason(int error) {
    switch (error) {
        case ENOENT: return "no such file";
        case EACCES:
        case EPERM: return "no permission";
        case EISDIR: return "it is a folder";
        case ENOSPC:
        case EDQUOT: return "no room on the disk";
        case EROFS: return "the disk is read-only";
        case ENAMETOOLONG: return "the name is too long";
        case EIO: return "the disk could not be read or written";
        default: return error != 0 ? std::strerror(error) : "unknown error";
    }
}

}  // namespace

const char* saveFailureReason(const char* fileName, uint8_t result, int error) {
    if (result == MissionMalformed) return "more than 255 units";
    if (error == EACCES || error == EPERM) {
        // Which of the two stands in the way: the folder or the file.
        char folder[4096] = ".";
        if (const char* slash = std::strrchr(fileName, '/'))
            std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - fileName + (slash == fileName)),
                          fileName);
        if (access(folder, W_OK) != 0) return "the folder is read-only";
        if (access(fileName, F_OK) == 0 && access(fileName, W_OK) != 0) return "the file is read-only";
    }
    return plainReason(error);
}

const char* openFailureReason(uint8_t result) {
    if (result == MissionMalformed) return missionLoadProblem();
    if (result == MissionOutOfMemory) return "not enough memory";
    return plainReason(missionLoadError());
}

namespace {

void showOpenFailure(const char* fileName, uint8_t result) {
    char detail[256];
    std::snprintf(detail, sizeof detail, "%s: %s", fileName, openFailureReason(result));
    showMessageWithDetail(result == MissionMalformed ? MessageNotMission : MessageCannotRead, detail);
}

void showSaveFailure(const char* fileName, uint8_t result, int error) {
    char detail[256];
    std::snprintf(detail, sizeof detail, "%s: %s", fileName, saveFailureReason(fileName, result, error));
    showMessageWithDetail(MessageNotSaved, detail);
}

// Saves under fileName, which becomes the mission's name; on failure the old
// name stays and the user is told.
bool saveUnder(const char* fileName) {
    if (!recoveryConfirmFirstSave(fileName)) return false;
    char previous[sizeof missionFileName];
    std::memcpy(previous, missionFileName, sizeof previous);
    if (fileName != missionFileName) std::snprintf(missionFileName, sizeof missionFileName, "%s", fileName);
    // What was done before Save is a step of its own; what the save itself
    // does to the mission (walls, GO flags) belongs to the saved state.
    historyCommit();
    const uint8_t result = saveMission(missionFileName);
    if (result == MissionOk) {
        historyMarkSaved();
        return true;
    }
    const int error = errno;
    std::memcpy(missionFileName, previous, sizeof previous);
    showSaveFailure(fileName, result, error);
    return false;
}

}  // namespace

bool missionHasFile() { return std::strcmp(missionFileName, UnnamedMission) != 0; }

bool newMissionDialog() {
    if (missionModified() && !askQuestion(QuestionNewAnyway)) return true;
    if (newMissionScreen() == NewMissionNothing) return true;
    // A new mission, as one just started: no file of its own (so that no
    // save can land on the old one), nothing unsaved, a history of its own.
    std::strcpy(missionFileName, UnnamedMission);
    historyReset();
    return true;
}

bool openMissionDialog() {
    if (missionModified() && !askQuestion(QuestionOpenAnyway)) return true;
    drawTitlePlate("LOAD MISSION", "PICK A FILE, THEN OK", OpenIcon);
    const char* name = runFileSelector(0, nullptr);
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
        showOpenFailure(name, result);
    }
}

bool saveMissionDialog() {
    if (!saveChecksPass()) return false;
    if (!saveDespiteErrors()) return true;
    bool moved = false;
    if (!saveFolderWritable(moved)) return true;
    drawTitlePlate("SAVE MISSION", "TYPE OR PICK A NAME, THEN OK", SaveIcon);
    char suggestion[MaxListedNameLength + 1];
    const char* name = runFileSelector(1, saveDialogStartName(suggestion), saveRefusal);
    if (name[0] == 0) return true;
    char fileName[sizeof missionFileName];
    if (const char* refusal = missionFileNameFor(name, fileName, sizeof fileName)) {
        showMessage(refusal);
        return true;
    }
    // Another file of that name is replaced only when the user says so;
    // saving again under the mission's own name is what Save is for.
    if (std::strcmp(fileName, missionFileName) != 0 && isRegularFile(fileName) && !askQuestion(QuestionReplaceFile))
        return true;
    saveUnder(fileName);
    return true;
}

bool quickSaveMission() {
    // Only a name Save itself would write: any other (desert.json, a name
    // too long for the list) goes through the dialog.
    if (!missionHasFile() || !saveAcceptsName(missionFileName)) {
        saveMissionDialog();
        return true;
    }
    if (!saveChecksPass()) return true;
    if (!saveDespiteErrors()) return true;
    bool moved = false;
    if (!saveFolderWritable(moved)) return true;
    // In the folder just entered, a file of that name is another one.
    if (moved && isRegularFile(missionFileName) && !askQuestion(QuestionReplaceFile)) return true;
    if (!saveUnder(missionFileName)) return true;
    char note[48];
    // A name Save accepts: twelve characters at most.
    std::snprintf(note, sizeof note, "SAVED AS %.*s", static_cast<int>(MaxListedNameLength), missionFileName);
    // Capitals: the font has no others.
    for (char* c = note; *c; c++)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
    showPanelNote(note);
    return false;
}
