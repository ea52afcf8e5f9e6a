/*
 * Finds recovery copies that no running editor holds, in the working folder and in the state
 * folder, and lets the designer open, delete or put them off in a modal list. Each candidate name
 * is checked on disk, and its companion .INF supplies the mission, the folder, the time and
 * whether a live run locks it. The results are sorted newest first. offerFoundRecoveries fills the
 * file's own found array, draws the list over a saved copy of the back buffer, and loops on modal
 * events until a copy opens, the designer picks LATER, or no copies remain. An opened copy is
 * loaded and handed to recoveryAdopt.
 */
#include "editor/recoverylist.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "dialogs/dialogs.h"
#include "dialogs/modal.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "editor/recovery.h"
#include "editor/shortcuts.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "mission/missionfile.h"

const char* const RecoveryListTitle = "UNSAVED WORK FOUND";
const char* const QuestionDeleteCopy = "DELETE THIS COPY FOR GOOD?";

namespace {

// Room for a full set of names from the working folder plus another from the state folder.
constexpr int Capacity = 2 * RecoveryNameCount;
FoundRecovery found[Capacity];

// What a .INF says: the mission's path, the folder, the time written.
struct Info {
    bool present = false;
    bool locked = false;
    char mission[4112] = "UNTITLED";
    char folder[4112] = "";
    time_t written = 0;
};

void chomp(char* line) {
    const size_t n = std::strcspn(line, "\r\n");
    line[n] = 0;
}

// Without a .INF, present stays false and mission stays UNTITLED; a .INF shorter than three lines
// falls back to those defaults; an unreadable time leaves written at 0, which scan replaces with
// the file's modification time.
Info readInfo(const char* mapPath) {
    Info info;
    char path[4112];
    recoveryInfoPathOf(mapPath, path, sizeof path);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return info;
    info.present = true;
    // A running editor holds its own copy's .INF locked.
    info.locked = flock(fd, LOCK_SH | LOCK_NB) != 0;
    FILE* in = fdopen(fd, "r");
    if (!in) {
        close(fd);
        return info;
    }
    char when[64] = "";
    // The lines come in a fixed order: mission path, folder, then the time as UTC in ISO form,
    // which timegm reads back without a time-zone shift.
    if (std::fgets(info.mission, sizeof info.mission, in) && std::fgets(info.folder, sizeof info.folder, in) &&
        std::fgets(when, sizeof when, in)) {
        chomp(info.mission);
        chomp(info.folder);
        struct tm utc = {};
        if (strptime(when, "%Y-%m-%dT%H:%M:%SZ", &utc)) info.written = timegm(&utc);
    } else {
        std::strcpy(info.mission, "UNTITLED");
        info.folder[0] = 0;
    }
    // Closing the stream also closes fd.
    std::fclose(in);  // the shared lock goes with it
    return info;
}

// count keeps rising past capacity, so the caller learns the true total even when only capacity
// entries were stored.
void scan(const char* dir, const char* folder, bool stateFolder, FoundRecovery* out, int capacity, int& count) {
    for (int n = 0; n < RecoveryNameCount; n++) {
        FoundRecovery f = {};
        recoveryNameOf(n, f.name);
        std::snprintf(f.path, sizeof f.path, "%s/%s", dir, f.name);
        struct stat s;
        // lstat rejects symbolic links, and an empty file holds no work worth offering.
        if (lstat(f.path, &s) != 0 || !S_ISREG(s.st_mode) || s.st_size == 0) continue;
        const Info info = readInfo(f.path);
        if (info.locked) continue;
        // The state folder holds copies for every folder: only this one's.
        if (stateFolder && (!info.present || std::strcmp(info.folder, folder) != 0)) continue;
        std::snprintf(f.mission, sizeof f.mission, "%s", info.present ? info.mission : "UNTITLED");
        f.inStateFolder = stateFolder;
        f.written = info.written ? info.written : s.st_mtime;
        if (count < capacity) out[count] = f;
        count++;
    }
}

// The mission's file name when it lies in folder (the name it keeps), else "".
const char* ownNameIn(const FoundRecovery& f, const char* folder) {
    const char* slash = std::strrchr(f.mission, '/');
    if (!slash) return "";
    const size_t dirLength = size_t(slash - f.mission);
    if (std::strlen(folder) != dirLength || std::strncmp(f.mission, folder, dirLength) != 0) return "";
    if (std::strlen(slash + 1) >= sizeof missionFileName) return "";
    return slash + 1;
}

constexpr uint8_t Face = 12, Light = 26, Dark = 27, ButtonFace = 90, RowMark = 90;
constexpr int16_t BoxLeft = 14, BoxTop = 22, BoxRight = 306, BoxBottom = 178;
constexpr int VisibleRows = 8;
constexpr int16_t RowTop = 54, RowHeight = 10;
const QuestionButton OpenButton = {36, 148, 96, 158};
const QuestionButton DeleteButton = {130, 148, 190, 158};
const QuestionButton LaterButton = {224, 148, 284, 158};

// Both edges count as inside.
bool inside(const QuestionButton& b, int x, int y) { return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2; }

// The dark fill reaches one pixel further right and down than the face, leaving a shadow there and
// light edges at the top and left.
void drawButton(const QuestionButton& b, const char* caption) {
    fillRect(BackBuffer, b.x1, b.y1, b.x2 + 1, b.y2 + 1, Dark);
    fillRect(BackBuffer, b.x1, b.y1, b.x2, b.y1 + 1, Light);
    fillRect(BackBuffer, b.x1, b.y1, b.x1 + 1, b.y2, Light);
    fillRect(BackBuffer, b.x1 + 1, b.y1 + 1, b.x2, b.y2, ButtonFace);
    drawText(static_cast<int16_t>((b.x1 + b.x2 + 1) / 2), static_cast<int16_t>(b.y1 + 3), BackBuffer, editorFont,
             caption, 1, 1);
}

// Only ASCII letters change.
void capitals(char* text) {
    for (char* c = text; *c; c++)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
}

void drawList(int count, int marked, int first) {
    fillRect(BackBuffer, BoxLeft, BoxTop, BoxRight, BoxBottom, Face);
    fillRect(BackBuffer, BoxLeft, BoxTop, BoxRight, BoxTop + 1, Light);
    fillRect(BackBuffer, BoxLeft, BoxBottom - 1, BoxRight, BoxBottom, Dark);
    fillRect(BackBuffer, BoxLeft, BoxTop, BoxLeft + 1, BoxBottom, Light);
    fillRect(BackBuffer, BoxRight - 1, BoxTop, BoxRight, BoxBottom, Dark);
    drawText(160, 28, BackBuffer, editorFont, RecoveryListTitle, 1, 1);
    drawLabel(RecoveryColumnMission, 42, "MISSION");
    drawLabel(RecoveryColumnTime, 42, "KEPT AT");
    drawLabel(RecoveryColumnCopy, 42, "COPY");
    fillRect(BackBuffer, 20, 50, 300, 51, Dark);
    for (int i = 0; i < VisibleRows && first + i < count; i++) {
        const FoundRecovery& f = found[first + i];
        const int16_t y = static_cast<int16_t>(RowTop + RowHeight * i);
        if (first + i == marked) fillRect(BackBuffer, 20, static_cast<int16_t>(y - 2), 300, y + 8, RowMark);
        const char* slash = std::strrchr(f.mission, '/');
        char name[16] = "";
        // Only the last path part is shown, cut to 15 characters.
        std::strncat(name, slash ? slash + 1 : f.mission, sizeof name - 1);
        capitals(name);
        drawLabel(RecoveryColumnMission, y, name);
        char when[24];
        struct tm local;
        localtime_r(&f.written, &local);
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
        drawLabel(RecoveryColumnTime, y, when);
        char copyName[20];
        // The "~ " prefix marks copies kept in the state folder; the footnote below explains it.
        std::snprintf(copyName, sizeof copyName, "%s%s", f.inStateFolder ? "~ " : "", f.name);
        drawLabel(RecoveryColumnCopy, y, copyName);
    }
    for (int i = 0; i < count; i++)
        if (found[i].inStateFolder) {
            drawLabel(RecoveryColumnMission, RowTop + RowHeight * VisibleRows + 2, "~ KEPT IN YOUR STATE FOLDER");
            break;
        }
    if (first > 0) drawLabel(296, RowTop, "<");
    if (first + VisibleRows < count) drawLabel(296, RowTop + RowHeight * (VisibleRows - 1), ">");
    drawButton(OpenButton, "OPEN");
    drawButton(DeleteButton, "DELETE");
    drawButton(LaterButton, "LATER");
    drawText(160, 164, BackBuffer, editorFont, "ENTER: OPEN   DEL: DELETE   ESC: LATER", 1, 1);
}

// Removes a copy nobody holds, with its .INF.
void deleteCopy(const FoundRecovery& f) {
    char info[4112];
    recoveryInfoPathOf(f.path, info, sizeof info);
    const int fd = open(info, O_RDWR | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);  // a run took it up meanwhile
        return;
    }
    // The .MAP goes while the exclusive lock is still held; closing fd afterwards releases it.
    unlink(f.path);
    if (fd >= 0) {
        unlink(info);
        close(fd);
    }
}

// Loads the copy; it becomes this run's recovery file.
bool openCopy(const FoundRecovery& f, const char* folder) {
    const uint8_t result = loadMission(f.path);
    if (result != MissionOk) {
        showMessage(result == MissionMalformed ? MessageNotMission : MessageCannotRead);
        return false;
    }
    const char* own = ownNameIn(f, folder);
    std::snprintf(missionFileName, sizeof missionFileName, "%s", own[0] ? own : UnnamedMissionFile);
    if (mission.objectCount > 0) mission.objects[0].type = 0;
    // The history is cleared first, then marked unsaved, so the adopted copy counts as unsaved
    // work and keeps being refreshed.
    historyReset();
    historyMarkUnsaved();
    recoveryAdopt(f.path, own, f.written);
    return true;
}

}  // namespace

int findRecoveries(const char* folder, FoundRecovery* out, int capacity) {
    int count = 0;
    scan(folder, folder, false, out, capacity, count);
    const char* state = recoveryStateFolder();
    // The state folder is skipped when it is unset or is the working folder itself, which would
    // list every copy twice.
    if (state[0] && std::strcmp(state, folder) != 0) scan(state, folder, true, out, capacity, count);
    const int filled = std::min(count, capacity);
    // The stable sort keeps ties in scan order: working folder first, then lower names. Only the
    // entries actually stored are sorted.
    std::stable_sort(out, out + filled,
                     [](const FoundRecovery& a, const FoundRecovery& b) { return a.written > b.written; });
    return count;
}

void offerFoundRecoveries(const char* folder) {
    int count = std::min(findRecoveries(folder, found, Capacity), Capacity);
    if (count == 0) return;
    ModalInput input;
    modalBegin(input, BackBuffer);
    // The screen as it was before the list; it is restored before every redraw and once the list
    // closes.
    static uint8_t under[FrameSize];
    std::memcpy(under, BackBuffer, FrameSize);
    labelledKeysClear();
    int marked = 0, first = 0;
    bool done = false;
    while (!done && count > 0) {
        // This keeps the marked row in the window: with marked 9 and first 0, first becomes 2,
        // showing rows 2 to 9.
        if (marked < first) first = marked;
        if (marked >= first + VisibleRows) first = marked - VisibleRows + 1;
        std::memcpy(BackBuffer, under, FrameSize);
        drawList(count, marked, first);
        int event = ModalNothing;
        while (event == ModalNothing) {
            event = modalPass(input, BackBuffer);
            const int notches = takeWheelNotches();
            if (notches != 0 && event == ModalNothing) {
                // Positive notches move the mark up. Breaking out with ModalNothing leaves no
                // action, so the list is simply redrawn.
                marked = std::clamp(marked - notches, 0, count - 1);
                break;
            }
        }
        int action = 0;  // 1 open, 2 delete, 3 later
        if (event == ModalClick) {
            // Example: mouseY 64 gives (64 - 52) / 10 = 1, the second visible row. The mouseY >=
            // 52 test matters because integer division rounds toward zero, so a y of 45 would
            // otherwise give row 0.
            const int row = (mouseY - (RowTop - 2)) / RowHeight;
            if (mouseX >= 20 && mouseX <= 300 && mouseY >= RowTop - 2 && row < VisibleRows && first + row < count)
                marked = first + row;
            if (inside(OpenButton, mouseX, mouseY)) action = 1;
            if (inside(DeleteButton, mouseX, mouseY)) action = 2;
            if (inside(LaterButton, mouseX, mouseY)) action = 3;
        } else if (event == 0x48) {
            marked = std::max(0, marked - 1);
        } else if (event == 0x50) {
            marked = std::min(count - 1, marked + 1);
        } else if (event == 0x1C) {
            action = 1;
        } else if (event == 0x53) {
            action = 2;
        } else if (event == ScanEscape) {
            action = 3;
        }
        // A plain mark move needs only the redraw.
        if (action == 0) continue;
        // The modal is ended before loading or asking a question, and begun again further down if
        // the list stays open.
        modalEnd(BackBuffer, event);
        if (action == 1) {
            std::memcpy(BackBuffer, under, FrameSize);
            done = openCopy(found[marked], folder);
        } else if (action == 2) {
            if (askQuestion(QuestionDeleteCopy)) {
                deleteCopy(found[marked]);
                // The list is rescanned, because the copy may still be there if a run took it up.
                // When count drops to 0, marked becomes -1, but the loop ends at once.
                count = std::min(findRecoveries(folder, found, Capacity), Capacity);
                marked = std::min(marked, count - 1);
            }
        } else {
            done = true;
        }
        if (!done) modalBegin(input, BackBuffer);
    }
    std::memcpy(BackBuffer, under, FrameSize);
    dropDialogInput();  // the key that closed the list is the list's
}
